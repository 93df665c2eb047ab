/*
 * Covers two separate things, the ghost vehicle made by RaceManager and the currency kept by
 * PlayerData. The ghost tests build a small bus by hand, with player control and one paint
 * material shared by its renderers, then change its layers, copy it or swap its materials. The
 * currency test calls static functions and compares the balance in memory with the stored one,
 * which it sets apart on purpose to show which of them a call starts from.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/Layers.h"
#include "engine/core/Scene.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Shader.h"
#include "input/PlayerControl.h"
#include "race/PlayerData.h"
#include "race/RaceManager.h"
#include "race/Statistics.h"
#include "support/GameTest.h"

namespace {

class GhostTest : public testing_support::GameTest {
 protected:
  GhostTest() {
    manager = Create("RaceManager")->AddComponent<RaceManager>();
    vehicle = Create("Bus");
    vehicle->tag = "Player";
    vehicle->layer = engine::Layers::NameToLayer("Vehicle");
    vehicle->AddComponent<Statistics>();
    vehicle->AddComponent<PlayerControl>();
    engine::SceneObject* body = Create("Body", vehicle);
    // A material file, as a copy names it again.
    std::shared_ptr<const engine::Material> material = engine::Material::Load("materials/BusPaint.json");
    body->AddComponent<engine::MeshRenderer>()->materials = {material};
    engine::SceneObject* windows = Create("Windows", body);
    // Two slots on one renderer, so that a change reaching only the first slot is noticed.
    windows->AddComponent<engine::MeshRenderer>()->materials = {material, material};
  }

  RaceManager* manager = nullptr;
  engine::SceneObject* vehicle = nullptr;
};

TEST_F(GhostTest, ChangeLayerMovesEveryPartButTheRoot) {
  RaceManager::ChangeLayer(vehicle, "IgnoreCollision");
  const int ignoring = engine::Layers::NameToLayer("IgnoreCollision");
  EXPECT_EQ(vehicle->layer, engine::Layers::NameToLayer("Vehicle"));
  for (engine::SceneObject* part : vehicle->Descendants(true)) EXPECT_EQ(part->layer, ignoring) << part->name;
  engine::LogCapture capture;
  // The parts are already on IgnoreCollision from the first call, so finding them there afterwards
  // shows that an unknown layer name logs one line and moves nothing.
  RaceManager::ChangeLayer(vehicle, "NoSuchLayer");
  EXPECT_EQ(capture.Count("No layer named 'NoSuchLayer'"), 1);
  for (engine::SceneObject* part : vehicle->Descendants(true)) EXPECT_EQ(part->layer, ignoring);
}

TEST_F(GhostTest, TheGhostIsATranslucentInputlessCopyAndReplacesTheLastOne) {
  RunFrames(1);
  const engine::Color paint = engine::Material::Load("materials/BusPaint.json")->color;
  manager->CreateGhostVehicle(vehicle);
  // A Ref reads false once its object is destroyed, which the check after the second ghost relies
  // on; a raw pointer could not tell.
  engine::Ref<engine::SceneObject> first = manager->activeGhostCar;
  ASSERT_TRUE(first);
  EXPECT_EQ(first->name, "Ghost");
  EXPECT_EQ(first->tag, "Untagged");
  EXPECT_EQ(first->transform().position(), engine::Vec3(0));
  EXPECT_FALSE(first->GetComponent<PlayerControl>()->enabled());
  for (engine::SceneObject* part : first->Descendants(true)) {
    EXPECT_EQ(part->layer, engine::Layers::NameToLayer("IgnoreCollision"));
  }
  for (engine::MeshRenderer* renderer : first->GetComponentsInChildren<engine::MeshRenderer>(true)) {
    // Only shader and alpha may differ from the paint: alpha becomes 0.3 while red stays as it was
    // in the material file.
    for (engine::Material* material : renderer->InstanceMaterials()) {
      EXPECT_EQ(material->shader->name(), "Transparent/Diffuse");
      EXPECT_FLOAT_EQ(material->color.a, 0.3f);
      EXPECT_FLOAT_EQ(material->color.r, paint.r);
    }
  }
  // The original keeps its look.
  EXPECT_EQ(vehicle->GetComponentInChildren<engine::MeshRenderer>()->sharedMaterial()->color.a, 1.0f);

  manager->CreateGhostVehicle(vehicle);
  // The old ghost is looked for only after a frame has run, so it need not vanish within the call
  // that replaces it.
  RunFrames(1);
  EXPECT_FALSE(first);
  ASSERT_TRUE(manager->activeGhostCar);
  int ghosts = 0;
  for (engine::SceneObject* root : scene().roots()) ghosts += root->name == "Ghost" ? 1 : 0;
  EXPECT_EQ(ghosts, 1);
}

TEST_F(GhostTest, AGhostMaterialReplacesEverySlot) {
  auto ghostly = std::make_shared<const engine::Material>(engine::Shader::Find("Unlit"), "Ghostly");
  manager->useGhostMaterial = true;
  manager->ghostMaterial = ghostly;
  manager->ChangeMaterial(vehicle);
  for (engine::MeshRenderer* renderer : vehicle->GetComponentsInChildren<engine::MeshRenderer>(true)) {
    // Comparing shared pointers checks identity: all three slots, one on the body and two on the
    // windows, must hold this very material and not a copy.
    for (const auto& slot : renderer->materials) EXPECT_EQ(slot, ghostly);
  }
}

class CurrencyTest : public testing_support::GameTest {};

TEST_F(CurrencyTest, TheKitCurrencyIsStoredWithEveryChange) {
  // Memory holds 0 and the store 1000, so a result of 1500 shows that adding starts from the
  // stored balance.
  PlayerData::currency = 0;
  prefs().SetInt("Currency", 1000);
  PlayerData::AddCurrency(500);
  EXPECT_EQ(PlayerData::currency, 1500);
  EXPECT_EQ(prefs().GetInt("Currency"), 1500);

  // Deducting starts from the balance in memory: 1500 is stored, but with 0 in memory the balance
  // stays 0 and 0 is written to the store. From 100, taking 300 gives -200.
  PlayerData::currency = 0;
  PlayerData::DeductCurrency(200);
  EXPECT_EQ(PlayerData::currency, 0);
  EXPECT_EQ(prefs().GetInt("Currency"), 0);

  PlayerData::currency = 100;
  PlayerData::DeductCurrency(300);
  EXPECT_EQ(PlayerData::currency, -200);

  // With no Currency key, loading sets the balance to 100000, stores it and logs one line.
  // Total_Currency is a separate key and keeps its 77.
  prefs().DeleteKey("Currency");
  prefs().SetInt("Total_Currency", 77);
  engine::LogCapture capture;
  PlayerData::LoadCurrency();
  EXPECT_EQ(PlayerData::currency, 100000);
  EXPECT_EQ(prefs().GetInt("Currency"), 100000);
  EXPECT_EQ(prefs().GetInt("Total_Currency"), 77);
  EXPECT_EQ(capture.Count("Player data has been reset."), 1);

  // 2147483000 + 1000 would be 2147484000, past the largest 32-bit int, so the sum stops at
  // 2147483647.
  prefs().SetInt("Currency", 2147483000);
  PlayerData::AddCurrency(1000);
  EXPECT_EQ(PlayerData::currency, 2147483647);
  PlayerData::Unlock("Bus2");
  EXPECT_EQ(prefs().GetInt("Bus2"), 1);
}

}  // namespace
