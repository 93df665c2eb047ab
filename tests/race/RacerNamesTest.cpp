/*
 * Checks how RaceManager fills its list of opponent names from a text resource, and what opponents
 * are called when that resource is absent. The fixture writes a temporary assets folder, starts
 * the engine on it and then registers the game components. One test calls the loader directly; the
 * other lets the first frame fill a grid of three and reads the names off the racers.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "GameComponents.h"
#include "race/RaceManager.h"
#include "race/RaceTestScene.h"
#include "race/Statistics.h"
#include "support/EngineTest.h"
#include "support/TempDir.h"

namespace {

const char* const kMissingNames =
    "Names not found! Please add a .txt file named 'RacerNames' with a list of names to /Resources folder.";

// An assets folder of its own, with or without a RacerNames resource. It has to exist
// before the engine, so it is a base that is built first.
struct NamesAssets {
  explicit NamesAssets(const std::optional<std::string>& names) {
    std::filesystem::create_directories(dir / "resources");
    // Binary mode keeps the "\r\n" in the test data as written, so the loader really meets a
    // carriage return.
    if (names) std::ofstream(dir / "resources" / "RacerNames.txt", std::ios::binary) << *names;
  }
  testing_support::TempDir dir;
};

class RacerNamesTest : public NamesAssets, public testing_support::EngineTest {
 protected:
  explicit RacerNamesTest(const std::optional<std::string>& names = "Ann\r\nBo\n\nCy\n")
      : NamesAssets(names), EngineTest(dir.path().string()) {
    RegisterGameComponents();
  }
};

class MissingRacerNamesTest : public RacerNamesTest {
 protected:
  MissingRacerNamesTest() : RacerNamesTest(std::nullopt) {}
};

TEST_F(RacerNamesTest, EveryLineOfTheResourceIsAName) {
  RaceManager* manager = Create("RaceManager")->AddComponent<RaceManager>();
  manager->opponentNamesList = {"Kept"};
  manager->LoadRacerNames();

  // Loading appends after "Kept". The carriage return is dropped from "Ann", the blank line stays
  // as an empty name, and the final newline adds no fifth entry.
  EXPECT_EQ(manager->opponentNamesList, (std::vector<std::string>{"Kept", "Ann", "Bo", "", "Cy"}));
  ASSERT_TRUE(manager->opponentNames);
  EXPECT_EQ(manager->opponentNames->name(), "RacerNames");
  EXPECT_EQ(log.Count(kMissingNames), 0);
}

TEST_F(MissingRacerNamesTest, AMissingResourceIsLoggedAndOpponentsKeepTheirNames) {
  RaceManager* manager = Create("RaceManager")->AddComponent<RaceManager>();
  manager->spawnpointContainer = race_test::MakeGrid(scene(), 3);
  manager->totalRacers = 3;
  manager->playerCar = race_test::VehicleTemplate("PlayerBus", "City Bus", true);
  manager->opponentCars = {race_test::VehicleTemplate("Coach", "Coach"), race_test::VehicleTemplate("Minibus", "Minibus")};
  RunFrames(1);

  EXPECT_EQ(log.Count(kMissingNames), 1);
  EXPECT_TRUE(manager->opponentNamesList.empty());
  int opponents = 0;
  for (Statistics* racer : scene().FindComponents<Statistics>()) {
    if (racer->object().CompareTag("Player")) continue;
    ++opponents;
    // The templates use one string for both name and vehicle, so "Coach" must still be driven by
    // "Coach Driver".
    EXPECT_EQ(racer->racerDetails.racerName, racer->racerDetails.vehicleName + " Driver");
  }
  EXPECT_EQ(opponents, 2);
}

}  // namespace
