/*
 * Checks that physics components survive the ways a scene object can come into being or change its
 * world: read from JSON, cloned from a live object, kept across a scene load, or with its body
 * switched off and on. The JSON tests write asset files into a temporary folder, load the scene
 * through the engine and then look the objects up by path. Load hands back the error text instead
 * of throwing, so one comparison with an empty string covers success.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/LevelData.h"
#include "engine/core/LevelDataError.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/physics/WheelCollider.h"
#include "support/EngineTest.h"
#include "support/TempAssets.h"

namespace {

using engine::SceneObject;

using testing_support::TempAssets;

// TempAssets must stay the first base: bases are built in the order listed, and the constructor
// passes the folder's path on to EngineTest.
class PhysicsLevelDataTest : public TempAssets, public testing_support::EngineTest {
 protected:
  PhysicsLevelDataTest() : EngineTest(dir.path().string()) { SetFrameTime(0.02f); }

  // Writes the scene under one fixed name and loads it; returns "" on success, else the error's
  // text. Only LevelDataError is turned into text, so another kind of exception still fails the
  // test.
  std::string Load(const std::string& sceneJson) {
    Write("scenes/Level.json", sceneJson);
    try {
      engine().LoadScene("Level");
      return "";
    } catch (const engine::LevelDataError& e) {
      return e.what();
    }
  }
};

TEST_F(PhysicsLevelDataTest, BodiesCollidersMaterialsAndWheelsComeFromLevelData) {
  Write("physics/Asphalt.json", R"({"dynamicFriction": 0.9, "staticFriction": 1.0, "bounciness": 0.1})");
  // The road's top is at y = 0. The bus starts with its box's underside at y = 1 and frozen
  // rotation, so that it drops level although it has a single wheel, placed off its centre.
  ASSERT_EQ(Load(R"({"objects": [
    {"name": "Road", "position": [0, -0.5, 0], "components": [
      {"type": "BoxCollider", "size": [100, 1, 100], "material": "Asphalt"}]},
    {"name": "Bus", "position": [0, 1.5, 0], "components": [
      {"type": "Rigidbody", "mass": 1200, "constraints": "FreezeRotation", "drag": 0.01},
      {"type": "BoxCollider", "size": [2, 1, 4]}],
     "children": [{"name": "Wheel", "position": [0, -0.5, 1.5], "components": [
      {"type": "WheelCollider", "radius": 0.45, "suspensionSpring": {"spring": 50000, "damper": 5000},
       "forwardFriction": {"stiffness": 2}}]}]}
  ]})"), "");
  auto* road = scene().Find("Road")->GetComponent<engine::BoxCollider>();
  ASSERT_TRUE(road->material);
  EXPECT_EQ(road->material->name(), "Asphalt");
  EXPECT_EQ(road->material->dynamicFriction, 0.9f);
  auto* body = scene().Find("Bus")->GetComponent<engine::Rigidbody>();
  EXPECT_EQ(body->mass, 1200);
  EXPECT_EQ(body->constraints, engine::RigidbodyConstraints::FreezeRotation);
  auto* wheel = scene().Find("Bus/Wheel")->GetComponent<engine::WheelCollider>();
  EXPECT_EQ(wheel->suspensionSpring.spring, 50000);
  EXPECT_EQ(wheel->suspensionSpring.targetPosition, 0.5f) << "unset record fields keep their defaults";
  EXPECT_EQ(wheel->forwardFriction.stiffness, 2);
  EXPECT_EQ(wheel->forwardFriction.extremumSlip, 0.4f);
  RunSeconds(1);
  EXPECT_TRUE(wheel->isGrounded());
  EXPECT_EQ(scene().Find("Bus")->GetComponent<engine::BoxCollider>()->attachedRigidbody(), body);
}

TEST_F(PhysicsLevelDataTest, MissingAndBrokenMaterialsAreClearErrors) {
  Write("physics/Mud.json", R"({"dynamicFriction": "lots"})");
  // Both cases give the same message to the scene's author: a material that fails to parse counts
  // as not found, and the reason goes to the log.
  const std::pair<const char*, const char*> cases[] = {
      {"Nowhere", "asset 'Nowhere' not found"},
      {"Mud", "asset 'Mud' not found"},
  };
  for (const auto& [material, message] : cases) {
    const std::string error = Load(std::string(R"({"objects": [{"name": "Road", "components": [
      {"type": "BoxCollider", "material": ")") + material + R"("}]}]})");
    EXPECT_NE(error.find(message), std::string::npos) << error;
    EXPECT_NE(error.find("material"), std::string::npos) << error;
  }
  // The broken file itself is named in the log, with the field at fault.
  int named = 0;
  for (const auto& line : log.Lines()) {
    if (line.text.find("physics/Mud.json") != std::string::npos && line.text.find("dynamicFriction") != std::string::npos) ++named;
  }
  // One line must hold both the path and the field, and exactly one such line may appear over both
  // loads.
  EXPECT_EQ(named, 1);
}

TEST_F(PhysicsLevelDataTest, ACopyOfALiveObjectKeepsItsMaterialInstanceAndCentreOfMass) {
  auto base = engine::PhysicMaterial::Create("CopyTestMud", 0.3f, 0.3f, 0);
  SceneObject* crate = Create("Crate");
  auto* box = crate->AddComponent<engine::BoxCollider>();
  box->material = base;
  // MaterialInstance() swaps a private copy into box->material, so the clone has to start from
  // that copy (friction 0.05), not from the base (0.3).
  box->MaterialInstance().dynamicFriction = 0.05f;
  crate->AddComponent<engine::Rigidbody>()->SetCenterOfMass({0, -0.3f, 0});
  SceneObject* copy = engine::LevelData::Clone(scene(), *crate, {5, 0, 0}, engine::Quat(1, 0, 0, 0), nullptr);
  ASSERT_NE(copy, nullptr);
  auto* copied = copy->GetComponent<engine::BoxCollider>();
  // The suffix appears once: cloning an instance does not stack a second "(Instance)" on the name.
  EXPECT_EQ(copied->material->name(), "CopyTestMud (Instance)");
  EXPECT_EQ(copied->material->dynamicFriction, 0.05f);
  EXPECT_NE(copied->material, box->material) << "its own instance";
  EXPECT_EQ(copy->GetComponent<engine::Rigidbody>()->centerOfMass(), engine::Vec3(0, -0.3f, 0));
}

TEST_F(PhysicsLevelDataTest, ABodyKeptOnLoadGoesOnInTheNextScenesWorld) {
  SceneObject* ball = Create("Ball");
  ball->transform().localPosition = {0, 5, 0};
  ball->AddComponent<engine::SphereCollider>()->radius = 0.5f;
  auto* body = ball->AddComponent<engine::Rigidbody>();
  engine::Scenes::KeepOnLoad(ball);
  RunSeconds(0.5);
  // Half a second of falling gives about 9.81 * 0.5 = 4.9 downwards. No frame runs between this
  // reading and the check after the load, so the two speeds can be compared closely.
  const float falling = body->velocity().y;
  ASSERT_LT(falling, -4.0f);
  ASSERT_EQ(Load(R"({"objects": [{"name": "Floor", "position": [0, -0.5, 0], "components": [
    {"type": "BoxCollider", "size": [50, 1, 50]}]}]})"), "");
  // The same object by address, not a copy, so the ball and body pointers stay usable below.
  ASSERT_EQ(scene().Find("Ball"), ball);
  EXPECT_NEAR(body->velocity().y, falling, 1e-4f) << "it keeps its speed";
  RunSeconds(3);
  EXPECT_NEAR(ball->transform().position().y, 0.5f, 0.03f) << "and lands on the new floor";
}

TEST_F(PhysicsLevelDataTest, ADisabledBodyLeavesItsCollidersAsStaticScenery) {
  SceneObject* ball = Create("Ball");
  ball->transform().localPosition = {0, 5, 0};
  ball->AddComponent<engine::SphereCollider>()->radius = 0.5f;
  auto* body = ball->AddComponent<engine::Rigidbody>();
  RunSeconds(0.2);
  body->SetEnabled(false);
  const engine::Vec3 held = ball->transform().position();
  RunSeconds(1);
  EXPECT_EQ(ball->transform().position(), held);
  EXPECT_EQ(ball->GetComponent<engine::SphereCollider>()->attachedRigidbody(), nullptr);
  // There is no floor in this scene, so the ball's own collider is the only thing the ray can hit.
  EXPECT_TRUE(engine::PhysicsWorld::Of(scene())->Raycast({0, 10, 0}, {0, -1, 0}, 20, ~0u, false)) << "still solid";
  body->SetEnabled(true);
  RunSeconds(0.2);
  // Ten steps from rest would fall only 0.22. With the 1.96 m/s gained before the pause they fall
  // 0.61, so the 0.5 limit tells a kept speed from a lost one.
  EXPECT_LT(ball->transform().position().y, held.y - 0.5f) << "falls on, with the speed it had";
}

}  // namespace
