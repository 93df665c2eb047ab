// The whole way of a new player, as a UI script through the real game: menus, bus screen, mode
// and level screen, a race with the AI at the wheel, the win that pays and opens level 2; then a
// bus bought with coins that the next race is driven in.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/RunProgram.h"
#include "support/TempDir.h"

namespace {

using testing_support::ProgramOutcome;
using testing_support::RunOmnibus;

std::string Script(const std::string& name) { return std::string(OMNIBUS_TEST_FIXTURES) + "/../scripts/" + name; }

class FirstRaceScriptTest : public ::testing::Test {
 protected:
  std::string Prefs() const { return (dir / "prefs.db").string(); }
  std::string Stored(const std::string& key) const { return testing_support::StoredValue(Prefs(), key); }
  testing_support::TempDir dir;
};

TEST_F(FirstRaceScriptTest, FromTheSplashToAWonRaceAndABoughtBus) {
  // The race is the AI's to win; these seeds win it with the tuning of today. Should tuning
  // change the podium, the next seed is tried on a fresh store.
  const std::vector<std::string> seeds = {"2", "5", "11"};
  ProgramOutcome won;
  std::string seed;
  for (const std::string& s : seeds) {
    std::filesystem::remove(Prefs());
    won = RunOmnibus({"run", "--headless", "--script", Script("first-race.txt"), "--prefs", Prefs(), "--seed", s});
    seed = s;
    if (won.code == 0 || won.out.find("Player Rank : 1\n") != std::string::npos) break;
  }
  ASSERT_EQ(won.code, 0) << "seed " << seed << "\n" << won.err << won.out;
  const int coins = std::stoi(Stored("Total_Currency"));
  EXPECT_TRUE(coins == 100 || coins == 200) << coins;
  EXPECT_EQ(Stored("Mission1"), "2");
  EXPECT_EQ(Stored("uname"), "Ann");

  ASSERT_EQ(RunOmnibus({"prefs", "--prefs", Prefs(), "set", "Total_Currency", "int", "1000"}).code, 0);
  const ProgramOutcome bought = RunOmnibus(
      {"run", "--headless", "--scene", "BusSelection", "--script", Script("buy-and-race.txt"), "--prefs", Prefs(), "--seed", "3"});
  ASSERT_EQ(bought.code, 0) << bought.err << bought.out;
  EXPECT_EQ(Stored("car1"), "1");
  EXPECT_EQ(Stored("Total_Currency"), "500");
  EXPECT_NE(bought.out.find(": Ann (School Bus)"), std::string::npos) << "the player races the bus bought\n" << bought.out;
}

}  // namespace
