#include <cmath>
#include <string>
#include <vector>

#include "cameras/ChildCameraPosition.h"
#include "cameras/PlayerCamera.h"
#include "cameras/CameraTestScene.h"
#include "engine/physics/Rigidbody.h"

namespace cameras_test {
namespace {

using engine::Vec3;

class PlayerCameraTest : public CameraTest {
 protected:
  PlayerCamera* Camera() { return CameraWith<PlayerCamera>("PlayerCamera"); }

  static engine::SceneObject* Marker(engine::SceneObject* parent, const std::string& name, CameraMode mode,
                                     const Vec3& localPosition = {0, 1, 0}, float localYaw = 0) {
    engine::SceneObject* marker = parent->scene().CreateObject(name, parent);
    marker->AddComponent<ChildCameraPosition>()->mode = mode;
    marker->transform().localPosition = localPosition;
    marker->transform().localRotation = engine::math::FromEuler({0, localYaw, 0});
    return marker;
  }
};

// The chase view at rest sits `distance` behind (horizontally) and `height` above the origin,
// aiming `lookAtHeight` above it, whatever the heading.
TEST_F(PlayerCameraTest, ChaseSettlesBehindAStillVehicle) {
  struct Case {
    Vec3 position;
    float yaw;
  };
  for (const Case& c : std::vector<Case>{{{0, 0, 0}, 0}, {{10, 2, -5}, 90}, {{-3, 0, 40}, 200}, {{0, -1, 0}, -135}}) {
    SCOPED_TRACE(c.yaw);
    engine::SceneObject* vehicle = Vehicle(c.position, c.yaw);
    PlayerCamera* camera = Camera();
    RunSeconds(10);

    const Vec3 forward = vehicle->transform().forward();
    const Vec3 expected = c.position - forward * 5.0f + Vec3(0, 1.5f, 0);
    EXPECT_NEAR(glm::distance(Position(camera), expected), 0, 1e-3f);
    const Vec3 aim = glm::normalize(c.position + Vec3(0, 0.5f, 0) - Position(camera));
    EXPECT_NEAR(glm::dot(Forward(camera), aim), 1, 1e-5f);
    EXPECT_EQ(camera->GetComponent<engine::Camera>()->depth, -1);
    EXPECT_EQ(camera->target.get(), vehicle);

    scene().Destroy(&camera->object());
    scene().Destroy(vehicle);
    RunFrames(1);
  }
}

TEST_F(PlayerCameraTest, WaitsForThePlayerVehicle) {
  PlayerCamera* camera = Camera();
  camera->transform().localPosition = {1, 2, 3};
  RunFrames(30);
  EXPECT_FALSE(camera->target);
  EXPECT_EQ(Position(camera), Vec3(1, 2, 3));

  engine::SceneObject* vehicle = Vehicle({0, 0, 50});
  auto* body = vehicle->AddComponent<engine::Rigidbody>();
  Marker(vehicle, "Rear", CameraMode::Fixed);
  RunFrames(1);
  EXPECT_EQ(camera->target.get(), vehicle);
  EXPECT_EQ(camera->rigid.get(), body);
  EXPECT_EQ(camera->fixedCamPosition.size(), 1u);
  EXPECT_NE(Position(camera), Vec3(1, 2, 3));
}

// A vehicle driving straight at speed: the camera ends up right behind it, the distance grown
// by the speed, and the vehicle's own-frame velocity is published.
TEST_F(PlayerCameraTest, ChaseConvergesBehindAVehicleDrivingStraight) {
  SetFrameTime(engine::Time::kPhysicsStep);
  struct Case {
    float yaw;
    bool distanceBasedOnVelocity;
    float expectedDistance;
  };
  for (const Case& c : std::vector<Case>{{0, true, 6}, {90, true, 6}, {-45, false, 5}}) {
    SCOPED_TRACE(c.yaw);
    engine::SceneObject* vehicle = Vehicle({0, 0, 0}, c.yaw);
    auto* body = vehicle->AddComponent<engine::Rigidbody>();
    body->useGravity = false;
    body->SetVelocity(vehicle->transform().forward() * 20.0f);
    PlayerCamera* camera = Camera();
    camera->distanceBasedOnVelocity = c.distanceBasedOnVelocity;
    RunSeconds(6);

    const Vec3 offset = Horizontal(vehicle->transform().position() - Position(camera));
    EXPECT_GT(glm::length(vehicle->transform().position()), 100);  // it really moved
    EXPECT_NEAR(glm::length(offset), c.expectedDistance, 1e-2f);
    EXPECT_NEAR(glm::dot(glm::normalize(offset), vehicle->transform().forward()), 1, 1e-4f);
    EXPECT_NEAR(camera->velocityDir.x, 0, 1e-3f);
    EXPECT_NEAR(camera->velocityDir.z, 20, 1e-3f);

    scene().Destroy(&camera->object());
    scene().Destroy(vehicle);
    RunFrames(1);
  }
}

// On a steady turn the damped yaw lags the vehicle's heading by a fixed angle: each frame
// closes rotationDamping x dt of the gap, so the lag settles at w (1 - k dt) / k.
TEST_F(PlayerCameraTest, ChaseTrailsOnATurnAtTheDampedRate) {
  struct Case {
    float yawRate;
    float rotationDamping;
  };
  for (const Case& c : std::vector<Case>{{45, 2.5f}, {-30, 2.5f}, {45, 5}}) {
    SCOPED_TRACE(c.yawRate);
    engine::SceneObject* vehicle = Vehicle();
    auto* mover = vehicle->AddComponent<Mover>();
    PlayerCamera* camera = Camera();
    camera->rotationDamping = c.rotationDamping;
    RunSeconds(3);
    mover->yawRate = c.yawRate;
    RunSeconds(6);

    const float dt = 1.0f / 60;
    const float k = c.rotationDamping * dt;
    const float lag = c.yawRate * dt * (1 - k) / k;
    const float vehicleYaw = Heading(vehicle->transform().forward());
    const float cameraYaw = Heading(Horizontal(Forward(camera)));
    EXPECT_NEAR(AngleBetween(cameraYaw, vehicleYaw), lag, 0.05f);

    scene().Destroy(&camera->object());
    scene().Destroy(vehicle);
    RunFrames(1);
  }
}

// A sudden climb: the height closes heightDamping x dt of the gap per frame.
TEST_F(PlayerCameraTest, ChaseHeightFollowsAtTheDampedRate) {
  engine::SceneObject* vehicle = Vehicle();
  PlayerCamera* camera = Camera();
  RunSeconds(5);
  // A whole value, as pose writes must be for the physics world to notice them.
  const engine::Vec3 at = vehicle->transform().localPosition;
  vehicle->transform().localPosition = {at.x, 4, at.z};
  RunFrames(12);
  const float remaining = 4 * std::pow(1 - 5.0f / 60, 12.0f);
  EXPECT_NEAR(Position(camera).y, 1.5f + 4 - remaining, 1e-3f);
}

// Holding a look flag swings the chase view round the vehicle at the damped yaw rate; letting
// go swings it back behind. Later flags win: back over right over left.
TEST_F(PlayerCameraTest, LookFlagsSwingTheChaseView) {
  struct Case {
    bool left, right, back;
    float offset;  // from the vehicle's heading to the camera's
  };
  for (const Case& c : std::vector<Case>{{true, false, false, -90},
                                         {false, true, false, 90},
                                         {false, false, true, 180},
                                         {true, true, false, 90},
                                         {true, false, true, 180}}) {
    SCOPED_TRACE(c.offset);
    engine::SceneObject* vehicle = Vehicle({5, 0, 5}, 30);
    PlayerCamera* camera = Camera();
    RunSeconds(5);
    camera->lookLeft = c.left;
    camera->lookRight = c.right;
    camera->lookBack = c.back;

    // The flag takes hold at the end of its first frame; from then on each frame closes a
    // rotationDamping x dt share of the swing.
    RunFrames(16);
    const float remaining = std::abs(c.offset) * std::pow(1 - 2.5f / 60, 15.0f);
    const float swung = std::abs(AngleBetween(30, Heading(Horizontal(Forward(camera)))));
    EXPECT_NEAR(swung, std::abs(c.offset) - remaining, 0.05f);

    RunSeconds(6);
    const float wanted = 30 + c.offset;
    const Vec3 towardCamera = Horizontal(Position(camera) - Vec3(5, 0, 5));
    EXPECT_NEAR(glm::length(towardCamera), 5, 1e-3f);
    EXPECT_NEAR(AngleBetween(Heading(-towardCamera), wanted), 0, 0.05f);
    const Vec3 aim = glm::normalize(Vec3(5, 0.5f, 5) - Position(camera));
    EXPECT_NEAR(glm::dot(Forward(camera), aim), 1, 1e-5f);

    camera->lookLeft = camera->lookRight = camera->lookBack = false;
    RunSeconds(6);
    EXPECT_NEAR(AngleBetween(Heading(Horizontal(Forward(camera))), 30), 0, 0.05f);

    scene().Destroy(&camera->object());
    scene().Destroy(vehicle);
    RunFrames(1);
  }
}

// Placements are collected parent before children, skipping inactive ones; each press steps
// chase, placement 0, 1, ..., then back to chase. A placement marked Chase shows as fixed.
TEST_F(PlayerCameraTest, SwitchingCyclesThroughThePlacementsAndWraps) {
  engine::SceneObject* vehicle = Vehicle({0, 0, 0}, 90);
  engine::SceneObject* rear = Marker(vehicle, "Rear", CameraMode::Fixed, {0, 2, -8});
  engine::SceneObject* cab = Marker(vehicle, "Cab", CameraMode::FirstPerson, {0.5f, 1.8f, 2});
  engine::SceneObject* mirror = Marker(cab, "Mirror", CameraMode::Chase, {1, 0, 0}, 180);
  Marker(vehicle, "Hidden", CameraMode::Fixed)->SetActive(false);
  PlayerCamera* camera = Camera();
  RunFrames(2);
  ASSERT_EQ(camera->fixedCamPosition.size(), 3u);
  EXPECT_EQ(camera->fixedCamPosition[0].get(), rear);
  EXPECT_EQ(camera->fixedCamPosition[1].get(), cab);
  EXPECT_EQ(camera->fixedCamPosition[2].get(), mirror);
  EXPECT_EQ(camera->index, -1);

  struct Step {
    int index;
    CameraMode mode;
    engine::SceneObject* shown;  // nullptr for the chase view
  };
  const std::vector<Step> steps{{0, CameraMode::Fixed, rear},        {1, CameraMode::FirstPerson, cab},
                                {2, CameraMode::Fixed, mirror},      {-1, CameraMode::Chase, nullptr},
                                {0, CameraMode::Fixed, rear},        {1, CameraMode::FirstPerson, cab}};
  for (size_t k = 0; k < steps.size(); ++k) {
    SCOPED_TRACE(k);
    camera->SwitchCameras();
    EXPECT_EQ(camera->index, steps[k].index);
    EXPECT_EQ(camera->cameraMode, steps[k].mode);
    RunFrames(1);
    if (steps[k].shown) {
      EXPECT_NEAR(glm::distance(Position(camera), steps[k].shown->transform().position()), 0, 1e-5f);
      EXPECT_NEAR(glm::dot(Forward(camera), steps[k].shown->transform().forward()), 1, 1e-5f);
    }
  }
  // Player control steps the index itself and then asks for the view.
  camera->index += 1;
  camera->CycleCameraPositions();
  EXPECT_EQ(camera->cameraMode, CameraMode::Fixed);
  EXPECT_EQ(camera->index, 2);
}

TEST_F(PlayerCameraTest, WithoutPlacementsSwitchingKeepsTheChaseView) {
  engine::SceneObject* vehicle = Vehicle();
  PlayerCamera* camera = Camera();
  RunSeconds(3);
  for (int press = 0; press < 3; ++press) {
    camera->SwitchCameras();
    EXPECT_EQ(camera->index, -1);
    EXPECT_EQ(camera->cameraMode, CameraMode::Chase);
  }
  RunFrames(1);
  EXPECT_NEAR(glm::distance(Position(camera), vehicle->transform().position() + Vec3(0, 1.5f, -5)), 0, 1e-3f);
}

// Player control writes the index itself; an index that names no placement (or one whose
// marker has gone) holds the camera where it is rather than reading past the list.
TEST_F(PlayerCameraTest, AnIndexOutsideThePlacementsHoldsTheView) {
  struct Case {
    int index;
    CameraMode mode;
    CameraMode expectedAfterCycle;
  };
  for (const Case& c : std::vector<Case>{{5, CameraMode::Fixed, CameraMode::Chase},
                                         {-3, CameraMode::FirstPerson, CameraMode::Chase},
                                         {1, CameraMode::Fixed, CameraMode::Fixed}}) {
    SCOPED_TRACE(c.index);
    engine::SceneObject* vehicle = Vehicle();
    Marker(vehicle, "Rear", CameraMode::Fixed);
    engine::SceneObject* gone = Marker(vehicle, "Gone", CameraMode::FirstPerson);
    PlayerCamera* camera = Camera();
    RunFrames(1);
    scene().Destroy(gone);
    RunFrames(1);  // gone at the end of the frame
    camera->transform().localPosition = {7, 8, 9};
    camera->index = c.index;
    camera->cameraMode = c.mode;
    RunFrames(2);
    EXPECT_EQ(Position(camera), Vec3(7, 8, 9));
    camera->CycleCameraPositions();
    EXPECT_EQ(camera->cameraMode, c.expectedAfterCycle);
    EXPECT_EQ(camera->index, c.expectedAfterCycle == CameraMode::Chase ? -1 : c.index);
    scene().Destroy(&camera->object());
    scene().Destroy(vehicle);
    RunFrames(1);
  }
}

// Holding the orbit axes turns the head up to the limits and no further.
TEST_F(PlayerCameraTest, FirstPersonHeadTurnStaysWithinItsLimits) {
  struct Case {
    float orbitX, orbitY;
    float x, y;  // where the head ends up
  };
  for (const Case& c : std::vector<Case>{{1, 0, 60, 0}, {-1, 0, -60, 0}, {0, -1, 0, 30}, {0, 1, 0, -20},
                                         {0.25f, 0, 50, 0}, {-1, 1, -60, -20}}) {
    SCOPED_TRACE(c.orbitX * 10 + c.orbitY);
    engine::SceneObject* vehicle = Vehicle({0, 0, 0}, 90);
    Marker(vehicle, "Cab", CameraMode::FirstPerson, {0, 2, 1});
    PlayerCamera* camera = Camera();
    RunFrames(1);
    camera->SwitchCameras();
    camera->orbitX = c.orbitX;
    camera->orbitY = c.orbitY;
    float lowestX = 0, highestX = 0, lowestY = 0, highestY = 0;
    for (int frame = 0; frame < 120; ++frame) {
      RunFrames(1);
      lowestX = std::min(lowestX, camera->x), highestX = std::max(highestX, camera->x);
      lowestY = std::min(lowestY, camera->y), highestY = std::max(highestY, camera->y);
    }
    EXPECT_NEAR(camera->x, c.x, 1e-3f);
    EXPECT_NEAR(camera->y, c.y, 1e-3f);
    EXPECT_GE(lowestX, -60);
    EXPECT_LE(highestX, 60);
    EXPECT_GE(lowestY, -20);
    EXPECT_LE(highestY, 30);
    // The head turn is on top of the seat's orientation.
    const engine::Quat expected = engine::math::FromEuler({0, 90, 0}) * engine::math::FromEuler({c.y, c.x, 0});
    EXPECT_NEAR(glm::dot(Forward(camera), expected * engine::math::kForward), 1, 1e-5f);

    scene().Destroy(&camera->object());
    scene().Destroy(vehicle);
    RunFrames(1);
  }
}

// Let go of the orbit axes: the head holds for a second, then eases back to straight ahead.
TEST_F(PlayerCameraTest, FirstPersonEasesBackAfterASecondIdle) {
  engine::SceneObject* vehicle = Vehicle();
  Marker(vehicle, "Cab", CameraMode::FirstPerson);
  PlayerCamera* camera = Camera();
  RunFrames(1);
  camera->SwitchCameras();
  camera->orbitX = 1;
  camera->orbitY = -1;
  RunSeconds(1);
  ASSERT_EQ(camera->x, 60);
  ASSERT_EQ(camera->y, 30);

  camera->orbitX = camera->orbitY = 0;
  RunFrames(59);
  EXPECT_EQ(camera->x, 60);
  EXPECT_EQ(camera->y, 30);
  RunFrames(3);
  EXPECT_LT(camera->x, 60);
  EXPECT_LT(camera->y, 30);
  RunSeconds(4);
  EXPECT_NEAR(camera->x, 0, 0.1f);
  EXPECT_NEAR(camera->y, 0, 0.1f);
  EXPECT_NEAR(glm::dot(Forward(camera), vehicle->transform().forward()), 1, 1e-5f);

  // Touching the axes again restarts the wait.
  camera->orbitX = 1;
  RunFrames(6);
  camera->orbitX = 0;
  const float turned = camera->x;
  RunFrames(30);
  EXPECT_EQ(camera->x, turned);
}

TEST_F(PlayerCameraTest, FirstPersonWithoutSnapOrOrbitOptions) {
  struct Case {
    bool allowOrbit, autoSnapRotation;
    float xAfterHold, xAfterIdle;
  };
  for (const Case& c : std::vector<Case>{{true, false, 50, 50}, {false, true, 0, 0}}) {
    engine::SceneObject* vehicle = Vehicle();
    Marker(vehicle, "Cab", CameraMode::FirstPerson);
    PlayerCamera* camera = Camera();
    camera->allowOrbit = c.allowOrbit;
    camera->autoSnapRotation = c.autoSnapRotation;
    RunFrames(1);
    camera->SwitchCameras();
    camera->orbitX = 1;
    RunFrames(30);
    EXPECT_NEAR(camera->x, c.xAfterHold, 1e-3f);
    camera->orbitX = 0;
    RunSeconds(3);
    EXPECT_NEAR(camera->x, c.xAfterIdle, 1e-3f);
    scene().Destroy(&camera->object());
    scene().Destroy(vehicle);
    RunFrames(1);
  }
}

TEST(PlayerCameraClampAngle, WrapsOnceThenClamps) {
  struct Case {
    float angle, min, max, expected;
  };
  for (const Case& c : std::vector<Case>{{45, -60, 60, 45},
                                         {100, -60, 60, 60},
                                         {-100, -60, 60, -60},
                                         {-370, -20, 30, -10},
                                         {370, -20, 30, 10},
                                         {-725, -20, 30, -20},
                                         {-360, -400, 400, -360},
                                         {360, -400, 400, 360}}) {
    EXPECT_EQ(PlayerCamera::ClampAngle(c.angle, c.min, c.max), c.expected) << c.angle;
  }
}

}  // namespace
}  // namespace cameras_test
