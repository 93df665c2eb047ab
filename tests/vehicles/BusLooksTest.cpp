/*
 * Checks that what is drawn for a bus agrees with what the physics knows: body and tyre meshes
 * against their colliders, rolling and steering wheels, and the brake lamps in a rendered picture.
 * Each test spawns its bus over a flat slab, runs the simulation so the springs can settle, and
 * then compares mesh bounds or directions with collider values. Only the lamp test draws a
 * picture, and it skips itself where no offscreen renderer can be created.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/physics/BoxCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/OffscreenRenderer.h"
#include "engine/render/Screen.h"
#include "vehicles/BusTestScene.h"

namespace {

using engine::Vec3;
using vehicles_test::BusTest;

class BusLooksTest : public BusTest {
 protected:
  // Gives null both for a path that is not there and for a part without a renderer, so callers
  // assert on the pointer before using it.
  static engine::MeshRenderer* Renderer(engine::SceneObject& bus, const std::string& path) {
    engine::SceneObject* part = bus.Find(path);
    return part ? part->GetComponent<engine::MeshRenderer>() : nullptr;
  }
  // Signed angle about the vertical axis from a to b, positive for a turn to the right: from
  // (1,0,0) to (0,0,-1) the cross product's y is 1 and the dot product 0, which gives +90. Any
  // tilt out of the horizontal plane is left out of the cross term.
  static float Degrees(const Vec3& a, const Vec3& b) {
    return glm::degrees(std::atan2(glm::cross(a, b).y, glm::dot(a, b)));
  }
};

const char* const kTemplates[] = {"PlayerVehicles/CityBus", "PlayerVehicles/Coach", "PlayerVehicles/SchoolBus",
                                  "PlayerVehicles/DoubleDecker", "PlayerVehicles/Minibus", "Opponents/CityBus",
                                  "Opponents/Coach", "Opponents/SchoolBus", "Opponents/DoubleDecker",
                                  "Opponents/Minibus"};
const char* const kWheels[] = {"FL", "FR", "RL", "RR"};

TEST_F(BusLooksTest, EveryBodyIsAPaintedModelAroundItsHullWithWheelsOnTheirColliders) {
  Ground();
  for (const char* name : kTemplates) {
    SCOPED_TRACE(name);
    // Placed at the origin without yaw, so the world-space bounds below line up with the bus's own
    // axes: z is its length and x its width.
    Car_Controller* car = Bus({0, 0, 0}, 0, name, false);
    ASSERT_TRUE(car);
    engine::SceneObject& bus = car->object();
    RunSeconds(1);  // settled on its springs

    engine::MeshRenderer* body = Renderer(bus, "Body");
    ASSERT_TRUE(body && body->mesh());
    EXPECT_GT(body->mesh()->triangleCount(), 100u) << "far more than a box";
    EXPECT_EQ(body->mesh()->colors().size(), body->mesh()->vertexCount()) << "painted through its vertices";
    // The body fills the hull the physics knows, bumpers and mirrors a little beyond it.
    const auto* hull = bus.GetComponentInChildren<engine::BoxCollider>();
    const engine::Bounds drawn = body->bounds();
    // Centre of the hull's top face in world space. Going through the transform includes the
    // height at which the springs came to rest.
    const Vec3 hullTop = bus.transform().TransformPoint(hull->center + Vec3(0, hull->size.y / 2, 0));
    EXPECT_NEAR(drawn.size().z, hull->size.z, 0.4f);
    EXPECT_GE(drawn.size().x, hull->size.x - 0.01f);
    EXPECT_LE(drawn.size().x, hull->size.x + 0.6f);
    EXPECT_NEAR(drawn.max().y, hullTop.y, 0.35f);

    for (const char* wheel : kWheels) {
      SCOPED_TRACE(wheel);
      engine::MeshRenderer* tyre = Renderer(bus, std::string("Wheels/") + wheel + "/Wheel");
      auto* collider = bus.Find(std::string("WheelColliders/") + wheel)->GetComponent<engine::WheelCollider>();
      ASSERT_TRUE(tyre && collider);
      Vec3 position;
      engine::Quat rotation;
      collider->GetWorldPose(position, rotation);
      const engine::Bounds round = tyre->bounds();
      EXPECT_NEAR(glm::distance(round.center, position), 0, 0.05f);
      EXPECT_NEAR(round.size().y, 2 * collider->radius, 0.05f);
      EXPECT_NEAR(round.min().y, 0, 0.08f) << "standing on the ground";
      // The hub (the model's +x face) looks away from the bus.
      const Vec3 hub = tyre->transform().TransformDirection({1, 0, 0});
      // The reference point lies on the bus's centreline at the wheel's own height and z, so the
      // difference points straight sideways. The world height can serve as a local one because the
      // bus stands level at the origin. A dot product above 0.9 allows the hub to be about 25
      // degrees off.
      const Vec3 outwards = position - bus.transform().TransformPoint({0, position.y, collider->transform().localPosition.z});
      EXPECT_GT(glm::dot(hub, glm::normalize(outwards)), 0.9f);
    }
    // The next template spawns on this same spot, so this bus has to be gone before the loop goes
    // on.
    scene().Destroy(&bus);
    RunFrames(1);
  }
}

TEST_F(BusLooksTest, WheelsRollWithTheBusAndTheFrontOnesSteer) {
  Ground();
  Car_Controller* car = Bus({0, 0, -300});
  RunSeconds(1);
  car->motorInput = 1;
  car->steerInput = 1;
  RunSeconds(1.5f);
  engine::SceneObject& bus = car->object();
  auto tyre = [&](const char* wheel) { return &bus.Find(std::string("Wheels/") + wheel + "/Wheel")->transform(); };
  // The axle (the model's x) turned away from the body's right by the steering alone.
  auto steer = [&](const char* wheel) {
    Vec3 axle = tyre(wheel)->TransformDirection({1, 0, 0});
    // Hubs face outwards, so the model's x axis points left on one side of the bus. Flipping it
    // there compares axle lines: an axle steered by 20 degrees would otherwise read as -160.
    if (glm::dot(axle, bus.transform().right()) < 0) axle = -axle;
    return Degrees(bus.transform().right(), axle);
  };
  const float steerAngle = car->FL_WheelCollider->steerAngle;
  // Without a clear steering angle the front wheels could pass the next check while standing
  // straight.
  ASSERT_GT(steerAngle, 10);
  for (const char* wheel : {"FL", "FR"}) EXPECT_NEAR(steer(wheel), steerAngle, 1) << wheel;
  for (const char* wheel : {"RL", "RR"}) EXPECT_NEAR(steer(wheel), 0, 1) << wheel;

  // The model's y axis is a spoke at right angles to the axle, so it swings round as the wheel
  // rolls.
  const Vec3 before = tyre("RL")->TransformDirection({0, 1, 0});
  RunFrames(3);
  const Vec3 after = tyre("RL")->TransformDirection({0, 1, 0});
  // Rounding can push the dot product of two unit vectors just past 1, where acos gives NaN, hence
  // the clamp.
  EXPECT_GT(glm::degrees(std::acos(std::clamp(glm::dot(before, after), -1.0f, 1.0f))), 5) << "the rear wheel rolls";
}

TEST_F(BusLooksTest, TailLampsLightUpRedWhileTheBusBrakes) {
  constexpr int kWidth = 320, kHeight = 180;
  // The screen has the same size as the picture, so a projected screen point can be used directly
  // as a pixel position.
  engine::Screen::SetSize(kWidth, kHeight);
  std::string error;
  auto renderer = engine::OffscreenRenderer::Create(kWidth, kHeight, error);
  if (!renderer) GTEST_SKIP() << "no offscreen GL context here: " << error;
  Ground();
  Car_Controller* car = Bus({0, 0, 0});
  engine::SceneObject* eye = Create("Camera");
  eye->transform().localPosition = {0, 2, -14};
  eye->transform().localRotation = engine::math::FromEuler({5, 0, 0});
  auto* camera = eye->AddComponent<engine::Camera>();
  RunSeconds(0.5f);
  engine::SceneObject* lens = car->object().Find("BrakeLights/Left");
  ASSERT_NE(lens, nullptr);
  // Sets the brake, lets the controller react and samples the picture at the left lamp. Two frames
  // are short enough that a standing bus, which goes into reverse under a held brake, has hardly
  // moved.
  auto lampPixel = [&](float brake) {
    car->brakeInput = brake;
    RunFrames(2);
    const engine::Image image = renderer->Render(scene());
    // Just outside the lens, so the point lies on it and not behind it.
    const Vec3 at = camera->WorldToScreenPoint(lens->transform().TransformPoint({0, 0, -0.6f}));
    // Screen y counts up from the bottom while picture rows count down from the top: y 60 of 180
    // is row 119.
    return image.Pixel(static_cast<int>(at.x), kHeight - 1 - static_cast<int>(at.y));
  };
  const engine::Color dark = lampPixel(0);
  const engine::Color lit = lampPixel(1);
  EXPECT_GT(lit.r, 0.9f);
  EXPECT_LT(lit.g, 0.3f);
  EXPECT_GT(lit.r, dark.r + 0.3f) << "the lamp was dark before";
  renderer.reset();
  // The screen size is shared by the whole process, so it is put back for the tests that follow.
  engine::Screen::SetSize(engine::Screen::kHeadlessWidth, engine::Screen::kHeadlessHeight);
}

}  // namespace
