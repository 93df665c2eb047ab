/*
 * Starts the play command with race choices and checks what it refuses and what ends up in the
 * preferences store. An invalid choice exits 2 with a message, and accepted ones are read back by
 * reopening the store after the program has ended.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/prefs/Prefs.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"

namespace {

struct BadChoice {
  std::vector<std::string> args;
  // A fragment to find in the error output, not the whole of it.
  std::string message;
};

TEST(PlayRaceChoiceTest, BadRaceChoicesAreBadUsageBeforeAnyWindowOpens) {
  const std::vector<BadChoice> cases = {
      {{"--type", "Rally"}, "unknown race type 'Rally'"},
      {{"--laps", "0"}, "--laps"},
      {{"--opponents", "many"}, "--opponents"},
      {{"--difficulty", "Insane"}, "--difficulty must be Easy, Medium or Hard, not 'Insane'"},
  };
  for (const BadChoice& c : cases) {
    std::vector<std::string> args = {"play", "--scene", "GamePlay 1"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const auto outcome = testing_support::RunOmnibus(args);
    EXPECT_EQ(outcome.code, 2) << c.message;
    EXPECT_NE(outcome.err.find(c.message), std::string::npos) << outcome.err;
    EXPECT_NE(outcome.err.find("usage: omnibus play"), std::string::npos) << outcome.err;
  }
}

TEST(PlayRaceChoiceTest, AnUnknownBusIsBadUsageAndStoresNothing) {
  testing_support::TempDir dir;
  const std::string store = (dir.path() / "prefs.db").string();
  // Drift is valid and comes before the bad bus, yet must not be stored: one bad choice keeps the
  // good one out too.
  const auto outcome = testing_support::RunOmnibus(
      {"play", "--type", "Drift", "--vehicle", "Tram", "--prefs", store, "--seconds", "0"});
  EXPECT_EQ(outcome.code, 2);
  EXPECT_NE(outcome.err.find("no bus named 'Tram' in resources/PlayerVehicles"), std::string::npos) << outcome.err;
  EXPECT_FALSE(engine::Prefs::Open(store)->HasKey("RaceType"));
}

// The choice reaches the store before the window opens, so it holds without a display too.
TEST(PlayRaceChoiceTest, GivenChoicesAreStoredAndTheOthersKept) {
  testing_support::TempDir dir;
  const std::string store = (dir.path() / "prefs.db").string();
  {
    // The enclosing block lets go of this store before the program opens the same file.
    auto prefs = engine::Prefs::Open(store);
    prefs->SetString("PlayerVehicle", "Coach");
    prefs->SetInt("Laps", 5);
  }
  // The exit code goes unchecked, since opening the window may fail where there is no display.
  testing_support::RunOmnibus({"play", "--type", "SpeedTrap", "--opponents", "3", "--difficulty", "Hard", "--prefs", store,
                               "--seconds", "0"});
  auto prefs = engine::Prefs::Open(store);
  EXPECT_EQ(prefs->GetString("RaceType"), "SpeedTrap");
  EXPECT_EQ(prefs->GetInt("Opponents"), 3);
  EXPECT_EQ(prefs->GetString("AiDifficulty"), "Hard");
  // Not given on the command line, so this and the laps set above must survive.
  EXPECT_EQ(prefs->GetString("PlayerVehicle"), "Coach");
  EXPECT_EQ(prefs->GetInt("Laps"), 5);
}

}  // namespace
