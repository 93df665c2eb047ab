/*
 * Checks what LoadRacePreferences does with stored preferences. The fixture builds a RaceManager
 * and a DataLoader, and each test writes preference keys, calls the loader directly and reads back
 * the race manager's fields and the captured log. Several loads run on the same two objects within
 * a test, so a value set by one load is still there when the next begins.
 */
#include <gtest/gtest.h>

#include "race/DataLoader.h"
#include "race/RaceManager.h"
#include "support/GameTest.h"

namespace {

using RaceType = RaceManager::RaceType;
using AiDifficulty = OpponentControl::AiDifficulty;

class DataLoaderTest : public testing_support::GameTest {
 protected:
  DataLoaderTest() {
    race = Create("RaceManager")->AddComponent<RaceManager>();
    race->_raceType = RaceType::SpeedTrap;  // the scene's own settings
    race->aiDifficulty = AiDifficulty::Custom;
    loader = Create("DataLoader")->AddComponent<DataLoader>();
  }
  RaceManager* race = nullptr;
  DataLoader* loader = nullptr;
};

TEST_F(DataLoaderTest, StoredCountsArriveAsTheyAre) {
  prefs().SetInt("Opponents", 3);
  prefs().SetInt("Laps", 2);
  loader->LoadRacePreferences();
  // The stored number counts opponents only, so 3 becomes 4 racers with the player added, while
  // laps are taken over unchanged.
  EXPECT_EQ(race->totalRacers, 4);
  EXPECT_EQ(race->totalLaps, 2);
}

TEST_F(DataLoaderTest, RaceTypesLoadByEitherNameAndNothingElseChangesThem) {
  struct Case {
    const char* stored;
    RaceType expected;
    const char* logLine;  // nullptr: no line
  };
  const Case cases[] = {
      {"Time Trial", RaceType::TimeTrial, "Loading Race Type : TimeTrial"},
      {"TimeTrial", RaceType::TimeTrial, "Loading Race Type : TimeTrial"},
      {"Lap Knockout", RaceType::LapKnockout, "Loading Race Type : LapKnockout"},
      {"Speed Trap", RaceType::SpeedTrap, "Loading Race Type : SpeedTrap"},
      {"Elimination", RaceType::Elimination, "Loading Race Type : Elimination"},
      {"Circuit", RaceType::Circuit, nullptr},
      {"circuit", RaceType::SpeedTrap, nullptr},
      {"", RaceType::SpeedTrap, "Race type was not loaded"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    // Without this reset the type from the case before would carry over: "circuit" matches no
    // name, and after "Circuit" it would be found at Circuit instead of SpeedTrap.
    race->_raceType = RaceType::SpeedTrap;
    log.Clear();
    prefs().SetString("RaceType", c.stored);
    loader->LoadRacePreferences();
    EXPECT_EQ(race->_raceType, c.expected);
    EXPECT_EQ(log.Lines().size(), c.logLine ? 1u : 0u);
    if (c.logLine) {
      EXPECT_EQ(log.Count(c.logLine), 1);
    }
  }
}

TEST_F(DataLoaderTest, DifficultyNameAndVehicle) {
  prefs().SetString("AiDifficulty", "Custom");
  prefs().SetString("PlayerName", "");
  loader->LoadRacePreferences();
  EXPECT_EQ(race->aiDifficulty, AiDifficulty::Custom);
  EXPECT_TRUE(log.Lines().empty()) << "no line for Custom nor for an empty name";

  prefs().SetString("AiDifficulty", "Medium");
  prefs().SetString("PlayerName", "Ada");
  prefs().SetString("PlayerVehicle", "Coach");
  loader->LoadRacePreferences();
  // The preference says Medium, while the enumerator and the log line say Meduim.
  EXPECT_EQ(race->aiDifficulty, AiDifficulty::Meduim);
  EXPECT_EQ(log.Count("Loading AI Difficulty : Meduim"), 1);
  EXPECT_EQ(log.Count("Loading Player Name : Ada"), 1);
  EXPECT_EQ(race->playerName, "Ada");
  ASSERT_TRUE(race->playerCar);
  EXPECT_EQ(race->playerCar->name(), "PlayerVehicles/Coach");

  // Coach is still loaded here, so the first name also shows that a failed load clears playerCar
  // instead of keeping the previous bus. The names with ".." lead out of the PlayerVehicles folder
  // and must yield nothing either.
  for (const char* missing : {"NoSuchBus", "../../../etc/passwd", "../Opponents/Coach"}) {
    prefs().SetString("PlayerVehicle", missing);
    loader->LoadRacePreferences();
    EXPECT_FALSE(race->playerCar) << missing << " is no player vehicle";
  }
}

}  // namespace
