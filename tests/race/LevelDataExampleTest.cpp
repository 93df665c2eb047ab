/*
 * Loads a level file into the test scene, runs one frame and checks the result: the circuit's
 * length, the racers on the grid and a parked bus that stays out of the race.
 */
#include <gtest/gtest.h>

#include "engine/core/LevelData.h"
#include "race/RaceManager.h"
#include "race/Statistics.h"
#include "race/WaypointCircuit.h"
#include "support/GameTest.h"

namespace {

// The example of docs/level-data.md, loaded as it is written there.
class LevelDataExampleTest : public testing_support::GameTest {};

TEST_F(LevelDataExampleTest, TheDocumentedExampleLoadsAndSpawnsItsGrid) {
  engine::LevelData::LoadScene(scene(), OMNIBUS_TEST_FIXTURES "/docs/Loop.json");
  RunFrames(1);

  auto* circuit = scene().Find("Track/Path")->GetComponent<WaypointCircuit>();
  ASSERT_NE(circuit, nullptr);
  EXPECT_FLOAT_EQ(circuit->distances.back(), 40.0f);

  int racers = 0;
  // The parked minibus has a Statistics too, but this search passes over inactive objects, so it
  // is not among the 2. It is fetched by path further down.
  for (Statistics* racer : scene().FindComponents<Statistics>()) {
    ++racers;
    EXPECT_EQ(racer->object().name.find("(Clone)"), std::string::npos);
  }
  EXPECT_EQ(racers, 2) << "the player and one opponent; the parked minibus is inactive";
  EXPECT_EQ(scene().FindWithTag("Player")->transform().position(), engine::Vec3(0, 0, -4)) << "grid position 1";

  engine::SceneObject* parked = scene().FindPath("Parked Minibus");
  ASSERT_NE(parked, nullptr);
  EXPECT_EQ(parked->GetComponent<Statistics>()->racerDetails.vehicleName, "Spare Minibus");
}

}  // namespace
