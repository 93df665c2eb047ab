/*
 * Checks that the five bus models, each as a player and as an opponent template, carry the parts
 * and values the controller works with. One loop spawns a bus, runs a frame so its components have
 * started, inspects it and destroys it before the next takes its place. The tunings gathered on
 * the way are judged only after the loop.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>

#include "engine/core/Layers.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/ParticleEmitter.h"
#include "race/Statistics.h"
#include "vehicles/BusTestScene.h"
#include "vehicles/Wheels.h"

namespace {

using vehicles_test::BusTest;

class BusTemplatesTest : public BusTest {};

const char* const kBuses[] = {"CityBus", "Coach", "SchoolBus", "DoubleDecker", "Minibus"};

TEST_F(BusTemplatesTest, EveryBusIsBusSizedAndCompleteForTheController) {
  // A set keeps one entry per distinct combination, so two player buses that agree in all four
  // values would leave it one short of five.
  std::set<std::tuple<float, float, float, float>> tunings;
  for (const char* folder : {"PlayerVehicles/", "Opponents/"}) {
    const bool player = std::string(folder) == "PlayerVehicles/";
    for (const char* name : kBuses) {
      SCOPED_TRACE(std::string(folder) + name);
      Car_Controller* car = Bus({0, 0, 0}, 0, std::string(folder) + name, false);
      ASSERT_TRUE(car);
      engine::SceneObject& bus = car->object();
      RunFrames(1);

      EXPECT_EQ(bus.CompareTag("Player"), player);
      EXPECT_EQ(bus.layer, engine::Layers::NameToLayer("Vehicle"));
      auto* stats = bus.GetComponent<Statistics>();
      ASSERT_TRUE(stats);
      EXPECT_FALSE(stats->racerDetails.vehicleName.empty());

      const engine::Rigidbody& body = Body(car);
      EXPECT_GE(body.mass, 5000);
      EXPECT_LE(body.mass, 13000);
      const auto* hull = bus.GetComponentInChildren<engine::BoxCollider>();
      ASSERT_TRUE(hull);
      EXPECT_GE(hull->size.z, 8.5f);
      EXPECT_LE(hull->size.z, 12.6f);
      EXPECT_NEAR(hull->size.x, 2.5f, 0.25f);
      // The limit is 40 percent of the height of the hull's top: a centre at 1.7 and a height of
      // 2.6 put the top at 3.0 and the limit at 1.2.
      EXPECT_LT(body.centerOfMass().y, (hull->center.y + hull->size.y / 2) * 0.4f) << "centre of mass low";

      // Has to stop the test on failure, because the loop below indexes four entries.
      ASSERT_EQ(car->wheelsComponent.size(), 4u);
      for (size_t i = 0; i < 4; ++i) {
        EXPECT_TRUE(car->wheelsComponent[i]);
        EXPECT_TRUE(car->wheeltransformList[i]);
      }
      ASSERT_TRUE(car->brakelightGroup);
      EXPECT_FALSE(car->brakelightGroup->activeSelf());
      ASSERT_TRUE(car->nitroGroup);
      for (engine::SceneObject* flame : car->nitroGroup->children()) {
        ASSERT_TRUE(flame->GetComponent<engine::ParticleEmitter>());
        EXPECT_FALSE(flame->GetComponent<engine::ParticleEmitter>()->emitting);
      }
      EXPECT_TRUE(car->engineAudioSource && car->engineAudioSource->isPlaying());
      // The nitro source must exist but stay silent, whereas the engine is already running after
      // one frame.
      EXPECT_TRUE(car->nitroAudioSource && !car->nitroAudioSource->isPlaying());
      EXPECT_EQ(car->crashSounds.size(), 3u);
      EXPECT_TRUE(car->Ouch && car->OhShit);
      EXPECT_EQ(car->PlayerNitro, player);
      // Opponents are left out, so they may share a tuning.
      if (player) tunings.insert({car->topSpeed, car->engineTorque, car->maxSteerAngle, car->nitroStrength});

      scene().Destroy(&bus);
      RunFrames(1);
    }
  }
  EXPECT_EQ(tunings.size(), std::size(kBuses)) << "each bus has its own tuning";
}

}  // namespace
