/*
 * Checks the physics world from outside: scenes are built with the fixture's helpers, stepped for
 * a set number of frames, and compared with values worked out by hand. Since one frame is one 0.02
 * s step, RunSeconds(1) means 50 steps, and many expected numbers rest on that. Tests that study
 * forces alone turn gravity off first. Those that loop over cases mostly open a new scene for
 * each, while layer rules and materials live outside the scene and carry over. The project file
 * test runs without the fixture and so restores the layer names itself.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <vector>

#include "engine/core/LevelDataError.h"
#include "engine/core/Resources.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/PhysicMaterial.h"
#include "PhysicsFixture.h"
#include "support/TempDir.h"

namespace {

using engine::Rigidbody;
using engine::SceneObject;
using engine::Vec3;
using physics_test::PhysicsTest;

TEST_F(PhysicsTest, AFreeBodyFallsAsTheFixedStepIntegratesGravity) {
  SceneObject* ball = Ball("Ball", {0, 100, 0}, 0.5f, 2);
  RunSeconds(1.0);
  // 50 steps of semi-implicit Euler: v_n = -g n dt, y_n = y0 - g dt^2 n (n + 1) / 2.
  const double dt = 0.02, g = 9.81;
  // The drop is 9.81 * 0.0004 * 1275 = 5.003. Moving before raising the speed would give 4.807,
  // far outside this tolerance, so the order within a step is pinned too.
  EXPECT_NEAR(ball->transform().position().y, 100 - g * dt * dt * 50 * 51 / 2, 1e-3);
  EXPECT_NEAR(Body(ball).velocity().y, -g, 1e-3);
  // The exact fall is 4.905, so the steps are 0.098 off and only just fit in 0.1; a longer step
  // would fail here.
  EXPECT_NEAR(ball->transform().position().y, 100 - 0.5 * g, 0.1) << "close to the exact fall";
}

TEST_F(PhysicsTest, ABoxRestsOnAStaticFloorWithoutDrifting) {
  Floor();
  // It starts 0.1 above its resting height, so it has a small landing to settle from. The second,
  // longer run then shows whether it creeps while at rest.
  SceneObject* box = Box("Crate", {0.3f, 0.6f, -0.2f}, {1, 1, 1}, 5);
  box->transform().localRotation = engine::math::FromEuler({0, 30, 0});
  RunSeconds(2);
  const Vec3 settled = box->transform().position();
  EXPECT_NEAR(settled.y, 0.5f, 0.02f);
  RunSeconds(5);
  const Vec3 later = box->transform().position();
  EXPECT_NEAR(glm::length(later - settled), 0.0f, 1e-3f);
  EXPECT_NEAR(later.x, 0.3f, 1e-3f);
  EXPECT_NEAR(later.z, -0.2f, 1e-3f);
  EXPECT_NEAR(glm::length(Body(box).velocity()), 0.0f, 1e-3f);
}

TEST_F(PhysicsTest, TimeScaleZeroRunsNoStepsAndFreezesBodies) {
  SceneObject* ball = Ball("Ball", {0, 10, 0}, 0.5f, 1);
  Body(ball).SetVelocity({3, 0, 0});
  RunFrames(1);
  const Vec3 before = ball->transform().position();
  engine::Time::SetTimeScale(0);
  RunFrames(20);
  // Compared exactly: a step of any size would show, as the ball has both a sideways speed and
  // gravity on it.
  EXPECT_EQ(ball->transform().position(), before);
  engine::Time::SetTimeScale(1);
  RunFrames(1);
  EXPECT_NE(ball->transform().position(), before);
}

// Positions and rotations of every body, as raw bits.
std::vector<float> Snapshot(engine::Scene& scene) {
  std::vector<float> out;
  for (Rigidbody* body : scene.FindComponents<Rigidbody>()) {
    const Vec3 p = body->transform().position();
    const engine::Quat q = body->transform().rotation();
    // Seven floats for each body, the position first, so index 1 is the height of the first body
    // found. Comparing two snapshots relies on bodies being found in the same order.
    out.insert(out.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w});
  }
  return out;
}

TEST_F(PhysicsTest, TwoIdenticalWorldsEndBitIdentical) {
  auto build = [this] {
    Floor();
    for (int k = 0; k < 6; ++k) {
      // The boxes are 1 high and spaced 1.05, so each starts 0.05 clear of the next, and the
      // growing offsets, turns and masses make the stack topple through many contacts instead of
      // resting neatly.
      SceneObject* box = Box("Box" + std::to_string(k), {0.1f * k, 0.6f + 1.05f * k, 0.05f * k}, {1, 1, 1}, 1 + k);
      box->transform().localRotation = engine::math::FromEuler({0, 7.0f * k, 3});
    }
    // Starts 4 to the side at speed 6, so it reaches the lowest box after about half a second,
    // well within the 300 frames.
    SceneObject* ball = Ball("Ball", {-4, 0.5f, 0}, 0.5f, 3);
    Body(ball).SetVelocity({6, 0, 0.5f});
  };
  build();
  RunFrames(300);
  const std::vector<float> first = Snapshot(scene());
  // Only the scene is replaced; the engine goes on running. State carried over from the first run
  // would therefore show up as a difference.
  engine().NewScene("Again");
  build();
  RunFrames(300);
  const std::vector<float> second = Snapshot(scene());
  // Must stop the test when it fails: the comparison below reads first.size() floats from both
  // buffers.
  ASSERT_EQ(first.size(), second.size());
  // Compares bytes, as float equality would let 0.0 pass for -0.0.
  EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(float)), 0);
  EXPECT_GT(first[1], 0.4f) << "the stack did something";
}

TEST_F(PhysicsTest, LayerMatrixDecidesWhatCollides) {
  // Set once before the loop: the rule belongs to no scene and holds through each NewScene. The
  // fixture's destructor clears it.
  engine::Physics::IgnoreLayerCollision(physics_test::kIgnoreCollision, physics_test::kVehicle);
  struct Case {
    int floorLayer;
    int boxLayer;
    bool fallsThrough;
  };
  // The ignored pair is tried both ways round, then each of its layers with a partner it is not
  // barred from, to show that the rule covers the pair and not the layer.
  const Case cases[] = {
      {physics_test::kVehicle, physics_test::kIgnoreCollision, true},
      {physics_test::kIgnoreCollision, physics_test::kVehicle, true},
      {physics_test::kVehicle, physics_test::kVehicle, false},
      {0, physics_test::kIgnoreCollision, false},
  };
  for (const Case& c : cases) {
    engine().NewScene("Layers");
    Floor(c.floorLayer);
    SceneObject* box = Box("Box", {0, 1, 0}, {1, 1, 1}, 1, c.boxLayer);
    RunSeconds(1.5);
    // A box that is held rests at 0.5, and one that falls through is some 11 lower after 1.5 s, so
    // -1 lies well clear of both.
    EXPECT_EQ(box->transform().position().y < -1, c.fallsThrough) << c.floorLayer << " / " << c.boxLayer;
  }
}

TEST_F(PhysicsTest, ChangingALayerAtRunTimeTakesEffectAtTheNextStep) {
  engine::Physics::IgnoreLayerCollision(physics_test::kIgnoreCollision, physics_test::kVehicle);
  Floor(physics_test::kVehicle);
  SceneObject* box = Box("Box", {0, 0.5f, 0}, {1, 1, 1}, 1, physics_test::kVehicle);
  RunSeconds(0.5);
  EXPECT_NEAR(box->transform().position().y, 0.5f, 0.02f);
  // The box is resting on the floor by now, so the change has to end a contact that already
  // exists, not just prevent a new one.
  box->layer = physics_test::kIgnoreCollision;
  RunSeconds(1);
  EXPECT_LT(box->transform().position().y, -1.0f);
}

TEST(PhysicsProjectFile, ListsTheLayerPairsThatNeverCollide) {
  testing_support::TempDir dir;
  auto write = [&](const std::string& text) { std::ofstream(dir / "project.json") << text; };
  engine::Resources resources(dir.path());
  // A layer's number is its place in the list, so the empty names are needed to put the two named
  // layers at 8 and 9.
  write(R"({"layers": ["Default", "", "", "", "", "", "", "", "IgnoreCollision", "Vehicle"],
            "ignoreLayerCollisions": [["IgnoreCollision", "Vehicle"], ["IgnoreCollision", "IgnoreCollision"]]})");
  resources.LoadProjectFile();
  // One listed pair must hold in both orders, and a layer may be paired with itself, without
  // touching pairs that are not listed.
  EXPECT_TRUE(engine::Physics::GetIgnoreLayerCollision(8, 9));
  EXPECT_TRUE(engine::Physics::GetIgnoreLayerCollision(9, 8));
  EXPECT_TRUE(engine::Physics::GetIgnoreLayerCollision(8, 8));
  EXPECT_FALSE(engine::Physics::GetIgnoreLayerCollision(9, 9));
  EXPECT_FALSE(engine::Physics::GetIgnoreLayerCollision(0, 8));

  // One fault at each level of the setting: an unknown name inside a pair, an entry that is not a
  // pair, and a value that is not a list.
  const std::pair<const char*, const char*> broken[] = {
      {R"({"layers": ["Default", "Vehicle"], "ignoreLayerCollisions": [["Vehicle", "Nowhere"]]})", "no layer named 'Nowhere'"},
      {R"({"ignoreLayerCollisions": [["Default"]]})", "each entry is a pair of layer names"},
      {R"({"ignoreLayerCollisions": "Default"})", "expected a list of layer name pairs"},
  };
  for (const auto& [text, message] : broken) {
    write(text);
    try {
      resources.LoadProjectFile();
      // Reached only if the load did not throw, which would otherwise let a broken file pass
      // unnoticed.
      ADD_FAILURE() << "accepted " << text;
    } catch (const engine::LevelDataError& e) {
      EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("ignoreLayerCollisions"), std::string::npos) << e.what();
    }
  }
  // A new project file starts from a matrix where everything collides.
  write(R"({"layers": ["Default"]})");
  resources.LoadProjectFile();
  EXPECT_FALSE(engine::Physics::GetIgnoreLayerCollision(8, 9));
  // Layer names are shared by the whole process, and no fixture puts them back after this test.
  engine::Layers::ResetToDefaults();
}

TEST_F(PhysicsTest, ChildCollidersFormOneCompoundBody) {
  Floor();
  SceneObject* car = Create("Car");
  car->transform().localPosition = {0, 2, 0};
  auto* body = car->AddComponent<Rigidbody>();
  body->mass = 100;
  // With no mass given, Box adds a collider but no body, so both boxes belong to the car's body
  // above them.
  Box("Front", {0, 0, 1}, {1, 1, 1}, 0, 0, car);
  Box("Back", {0, 0, -1}, {1, 1, 1}, 0, 0, car);
  // A child with its own body is a body of its own, not part of the car.
  SceneObject* trailer = Box("Trailer", {0, 0, -4}, {1, 1, 1}, 5, 0, car);
  RunSeconds(2);

  EXPECT_NEAR(car->transform().position().y, 0.5f, 0.02f) << "rests on its two boxes";
  // Two equal boxes at z = 1 and z = -1 balance at the car's own origin.
  EXPECT_NEAR(glm::length(body->centerOfMass()), 0.0f, 1e-5f) << "between the two boxes";
  EXPECT_NEAR(glm::angle(car->transform().rotation()), 0.0f, 0.01f) << "level";
  for (const auto& [z, name] : {std::pair{1.0f, "Front"}, std::pair{-1.0f, "Back"}}) {
    // Each ray comes down on one box. The hit must name the child object that was struck, yet
    // report the car's body, which moves it.
    auto hit = engine::Physics::Raycast({0.2f, 5, z}, {0, -1, 0});
    ASSERT_TRUE(hit) << name;
    EXPECT_EQ(hit->object->name, name);
    EXPECT_EQ(hit->rigidbody, body);
    EXPECT_EQ(hit->collider->attachedRigidbody(), body);
  }
  EXPECT_EQ(trailer->GetComponent<engine::BoxCollider>()->attachedRigidbody(), &Body(trailer));
  EXPECT_NEAR(trailer->transform().position().y, 0.5f, 0.02f);

  // A centre of mass set by code replaces the one of the colliders.
  body->SetCenterOfMass({0, -0.4f, 0.5f});
  // A step must not put the centre worked out from the colliders back in place of this one.
  RunFrames(1);
  EXPECT_EQ(body->centerOfMass(), Vec3(0, -0.4f, 0.5f));
  EXPECT_NEAR(glm::length(body->worldCenterOfMass() - car->transform().TransformPoint({0, -0.4f, 0.5f})), 0.0f, 1e-4f);
}

TEST_F(PhysicsTest, ForceModesScaleByMassOrNot) {
  engine::PhysicsWorld::Of(scene())->SetGravity({0, 0, 0});
  struct Case {
    engine::ForceMode mode;
    float expectedSpeed;  // after one step with 10 N(s) on 2 kg
  };
  // With 10 on 2 kg: 10 / 2 * 0.02 = 0.1, 10 * 0.02 = 0.2, 10 / 2 = 5 and 10. Only the first two
  // depend on the step's length, and only Force and Impulse on the mass.
  const Case cases[] = {
      {engine::ForceMode::Force, 10.0f / 2 * 0.02f},
      {engine::ForceMode::Acceleration, 10.0f * 0.02f},
      {engine::ForceMode::Impulse, 10.0f / 2},
      {engine::ForceMode::VelocityChange, 10.0f},
  };
  float x = 0;
  for (const Case& c : cases) {
    // The cases share one scene, so the balls stand 10 apart in x and fly along z without meeting.
    SceneObject* ball = Ball("Ball", {x += 10, 0, 0}, 0.5f, 2);
    RunFrames(1);
    Body(ball).AddForce({0, 0, 10}, c.mode);
    RunFrames(1);
    EXPECT_NEAR(Body(ball).velocity().z, c.expectedSpeed, 1e-4f) << static_cast<int>(c.mode);
  }
}

TEST_F(PhysicsTest, ForceAtAPointAlsoSpinsAndPointVelocityFollows) {
  engine::PhysicsWorld::Of(scene())->SetGravity({0, 0, 0});
  SceneObject* box = Box("Box", {0, 0, 0}, {2, 2, 2}, 1);
  RunFrames(1);
  Rigidbody& body = Body(box);
  // Lifts the limit on spin out of the way, so that it cannot cut the result.
  body.maxAngularVelocity = 100;
  body.AddForceAtPosition({0, 0, 1}, {1, 0, 0}, engine::ForceMode::Impulse);
  // Off the centre the push turns the box about y: a push along +z at +x yaws it left (-y).
  EXPECT_NEAR(body.velocity().z, 1.0f, 1e-5f);
  // For a uniform cube of side 2 and mass 1 the inertia is 2/3, so the push at arm 1 gives about
  // -1.5 rad/s. The check asks only for the direction and a clear size. No frame has run: an
  // impulse acts at once.
  EXPECT_LT(body.angularVelocity().y, -0.1f);
  const Vec3 w = body.angularVelocity();
  EXPECT_NEAR(glm::length(body.GetPointVelocity({0, 0, 1}) - (body.velocity() + glm::cross(w, Vec3(0, 0, 1)))), 0.0f, 1e-5f);
}

TEST_F(PhysicsTest, DragSlowsAndKinematicBodiesIgnoreForcesAndGravity) {
  engine::PhysicsWorld::Of(scene())->SetGravity({0, 0, 0});
  SceneObject* free = Ball("Free", {0, 0, 0}, 0.5f, 1);
  SceneObject* draggy = Ball("Draggy", {5, 0, 0}, 0.5f, 1);
  Body(draggy).drag = 1;
  SceneObject* pinned = Ball("Pinned", {10, 0, 0}, 0.5f, 1);
  Body(pinned).isKinematic = true;
  for (SceneObject* o : {free, draggy}) Body(o).SetVelocity({0, 0, 10});
  RunSeconds(1);
  Body(pinned).AddForce({0, 0, 100});
  RunSeconds(1);
  EXPECT_NEAR(Body(free).velocity().z, 10.0f, 1e-4f);
  // Each step keeps 1 - 1 * 0.02 = 0.98 of the speed, which leaves 1.326 after 100 steps. Smooth
  // decay would leave 1.353, outside the tolerance.
  EXPECT_NEAR(Body(draggy).velocity().z, 10.0f * std::pow(0.98f, 100), 1e-3f);
  EXPECT_EQ(pinned->transform().position(), Vec3(10, 0, 0));
}

TEST_F(PhysicsTest, ConstraintsFreezeTheChosenAxes) {
  using engine::RigidbodyConstraints;
  struct Case {
    RigidbodyConstraints constraints;
    bool falls;
    bool spins;
  };
  const Case cases[] = {
      {RigidbodyConstraints::None, true, true},
      {RigidbodyConstraints::FreezePositionY, false, true},
      {RigidbodyConstraints::FreezeRotation, true, false},
      {RigidbodyConstraints::FreezeAll, false, false},
  };
  for (const Case& c : cases) {
    engine().NewScene("Constraints");
    SceneObject* box = Box("Box", {0, 10, 0}, {1, 1, 1}, 1);
    Rigidbody& body = Body(box);
    body.constraints = c.constraints;
    RunFrames(1);
    // Pushed half a unit off centre, the box gets about 3 rad/s of yaw, far beyond the 0.1 rad
    // asked for below if it may turn at all.
    body.AddForceAtPosition({0, 0, 1}, {0.5f, 10, 0}, engine::ForceMode::Impulse);
    RunSeconds(0.5);
    const int n = static_cast<int>(c.constraints);
    // 26 steps in all take a free box down 1.38, from 10 to about 8.62, so the limit of 9
    // separates falling from held.
    EXPECT_EQ(box->transform().position().y < 9, c.falls) << n;
    EXPECT_EQ(glm::angle(box->transform().rotation()) > 0.1f, c.spins) << n;
  }
}

// A body turned any way keeps its place in the world from step to step: rebuilt, it would
// be woken every step and never sleep.
TEST_F(PhysicsTest, TurnedBodiesRestAndSleepLikeStraightOnes) {
  Floor();
  std::vector<SceneObject*> boxes;
  for (float yaw : {0.0f, 10.0f, 37.0f, 45.0f, 120.0f, 200.0f}) {
    // The spacing grows with the angle. The closest two, at x = 7.4 and 9, are 1.6 apart, more
    // than the 1.41 that two turned boxes can need, so no box leans on another.
    SceneObject* box = Box("Box " + std::to_string(static_cast<int>(yaw)), {yaw / 5, 0.5f, 0}, {1, 1, 1}, 1);
    box->transform().SetEulerAngles({0, yaw, 0});
    boxes.push_back(box);
  }
  RunSeconds(4);
  for (SceneObject* box : boxes) EXPECT_TRUE(Body(box).IsSleeping()) << box->name;
}

TEST_F(PhysicsTest, ARestingBodyFallsAsleepAndWakesWhenPushed) {
  Floor();
  SceneObject* box = Box("Box", {0, 0.5f, 0}, {1, 1, 1}, 1);
  RunSeconds(4);
  EXPECT_TRUE(Body(box).IsSleeping());
  Body(box).AddForce({0, 0, 500});
  // Asked before the next frame: the push itself has to wake the body, or the force would be lost
  // on a sleeping one.
  EXPECT_FALSE(Body(box).IsSleeping());
  RunSeconds(0.5);
  EXPECT_GT(box->transform().position().z, 0.5f);
  // Sleep has to work at once on a body that was just pushed, and to clear its speed as well.
  Body(box).Sleep();
  EXPECT_TRUE(Body(box).IsSleeping());
  EXPECT_EQ(Body(box).velocity(), Vec3(0));
}

TEST_F(PhysicsTest, AKinematicBodyMovedByCodePushesDynamicOnes) {
  engine::PhysicsWorld::Of(scene())->SetGravity({0, 0, 0});
  SceneObject* pusher = Box("Pusher", {0, 0, 0}, {1, 1, 1}, 1);
  Body(pusher).isKinematic = true;
  SceneObject* crate = Box("Crate", {0, 0, 2}, {1, 1, 1}, 1);
  // 0.05 a frame is small beside the boxes' size of 1, so the pusher meets the crate's face and
  // cannot skip past it. They touch when the pusher reaches z = 1.
  for (int k = 1; k <= 100; ++k) {
    Body(pusher).MovePosition({0, 0, 0.05f * k});
    RunFrames(1);
  }
  EXPECT_NEAR(pusher->transform().position().z, 5.0f, 1e-5f);
  // The centres of two touching boxes are 1 apart, which puts the crate at 6 or beyond; 0.1 is
  // left for overlap in the contact.
  EXPECT_GT(crate->transform().position().z, 5.9f) << "pushed ahead";
}

TEST_F(PhysicsTest, MovingATransformTeleportsItsBody) {
  Floor();
  SceneObject* box = Box("Box", {0, 0.5f, 0}, {1, 1, 1}, 1);
  RunSeconds(0.5);
  // Written to the transform, not the body: the next step must take up the new place instead of
  // overwriting it with the body's old one.
  box->transform().SetPosition({20, 5, 0});
  RunFrames(1);
  EXPECT_NEAR(box->transform().position().x, 20.0f, 1e-4f);
  // One step of falling from rest costs only 0.004 of height.
  EXPECT_GT(box->transform().position().y, 4.9f);
  RunSeconds(2);
  EXPECT_NEAR(box->transform().position().y, 0.5f, 0.02f) << "and it falls from there";
}

TEST_F(PhysicsTest, MaterialsSetFrictionAndInstancesAreCopies) {
  auto ice = engine::PhysicMaterial::Create("TestIce", 0, 0, 0);
  auto rubber = engine::PhysicMaterial::Create("TestRubber", 1, 1, 0);
  float slid[2] = {0, 0};
  int k = 0;
  for (const auto& material : {ice, rubber}) {
    engine().NewScene("Friction");
    // Floor and box get the same material, so the friction of the pair is plainly 0 or 1.
    Floor()->GetComponent<engine::BoxCollider>()->material = material;
    SceneObject* box = Box("Box", {0, 0.5f, 0}, {1, 1, 1}, 1);
    box->GetComponent<engine::BoxCollider>()->material = material;
    // Lets the box settle on the floor before it is set sliding.
    RunFrames(5);
    Body(box).SetVelocity({0, 0, 5});
    RunSeconds(2);
    slid[k++] = box->transform().position().z;
  }
  // Without friction, 5 m/s for 2 s covers 10. With a friction of 1 the box stops after about 25 /
  // (2 * 9.81) = 1.3.
  EXPECT_GT(slid[0], 9.0f) << "ice barely slows it";
  EXPECT_LT(slid[1], 3.0f) << "rubber stops it soon";

  auto* collider = Box("Other", {50, 0, 0}, {1, 1, 1})->GetComponent<engine::BoxCollider>();
  collider->material = rubber;
  // From here collider->material is the private copy, so the write below changes this collider
  // alone.
  engine::PhysicMaterial& own = collider->MaterialInstance();
  own.dynamicFriction = 0.2f;
  EXPECT_EQ(collider->material->name(), "TestRubber (Instance)");
  EXPECT_EQ(&collider->MaterialInstance(), &own) << "made once";
  EXPECT_EQ(rubber->dynamicFriction, 1.0f) << "the shared one is untouched";
  // Create registers a material under its name, so Load finds this one without a file; an unknown
  // name gives null instead of an error.
  EXPECT_EQ(engine::PhysicMaterial::Load("TestRubber"), rubber);
  EXPECT_EQ(engine::PhysicMaterial::Load("NoSuchMaterial"), nullptr);
}

TEST_F(PhysicsTest, ScaledObjectsScaleTheirShapesAndBounds) {
  SceneObject* box = Box("Box", {1, 2, 3}, {1, 2, 1});
  box->transform().localScale = {2, 1, 3};
  box->GetComponent<engine::BoxCollider>()->center = {0, 1, 0};
  const engine::Bounds bounds = box->GetComponent<engine::BoxCollider>()->bounds();
  // The collider's centre is scaled and then added to the position: 2 + 1 * 1 = 3 in y. The size
  // is multiplied axis by axis: 1 * 2, 2 * 1 and 1 * 3. No frame has run, so bounds() must reflect
  // the fields as they stand.
  EXPECT_NEAR(glm::length(bounds.center - Vec3(1, 3, 3)), 0.0f, 1e-4f);
  EXPECT_NEAR(glm::length(bounds.size() - Vec3(2, 2, 3)), 0.0f, 1e-3f);

  auto* capsule = Create("Capsule")->AddComponent<engine::CapsuleCollider>();
  capsule->direction = 2;
  capsule->height = 4;
  capsule->radius = 0.5f;
  const engine::Bounds b = capsule->bounds();
  // Direction 2 lays the capsule along z. The height of 4 includes the round ends; if they were
  // added on top, this would be 5.
  EXPECT_NEAR(b.size().z, 4.0f, 1e-3f);
  EXPECT_NEAR(b.size().x, 1.0f, 1e-3f);
  // A collider whose size changes at run time is rebuilt.
  box->GetComponent<engine::BoxCollider>()->size = {1, 4, 1};
  EXPECT_NEAR(box->GetComponent<engine::BoxCollider>()->bounds().size().y, 4.0f, 1e-3f);
}

}  // namespace
