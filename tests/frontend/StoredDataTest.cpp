// The front end's stored keys: what an absent key reads as and how the screens repair values.

#include "frontend/StoredData.h"

#include <gtest/gtest.h>

#include <climits>

#include "support/GameTest.h"

namespace {

// Checks the typed StoredData accessors against the raw store behind them. Tests put values in
// through prefs() or a setter and read them back from the other side, so key names are pinned
// along with values. The clamping calls rewrite the store, so their tests look at the stored value
// after the call as well. Writes last for the whole test, so a check on an absent key has to come
// before anything stores it.
class StoredDataTest : public testing_support::GameTest {};

TEST_F(StoredDataTest, AFreshStoreReadsAsAFirstStart) {
  EXPECT_EQ(StoredData::Coins(), 0);
  EXPECT_FLOAT_EQ(StoredData::MusicVolume(), 1);
  EXPECT_FLOAT_EQ(StoredData::SoundVolume(), 1);
  EXPECT_EQ(StoredData::PlayerName(), "");
  EXPECT_FALSE(StoredData::ProfileStarted());
  EXPECT_EQ(StoredData::ProfilePicture(), 0);
  // Bus 0 counts as owned with no key stored, while 1 to 7 need one.
  EXPECT_TRUE(StoredData::BusOwned(0));
  for (int bus = 1; bus <= 7; ++bus) EXPECT_FALSE(StoredData::BusOwned(bus)) << bus;
  EXPECT_TRUE(prefs().Entries().empty());  // reading wrote nothing
}

TEST_F(StoredDataTest, OnlyExactlyOneMeansOwned) {
  prefs().SetInt("car1", 1);
  prefs().SetInt("car2", 2);
  prefs().SetInt("car3", -1);
  // The entry's type matters too: the text "1" is not taken for the number 1, and buying the bus
  // below puts a real integer under the same key.
  prefs().SetString("car4", "1");
  EXPECT_TRUE(StoredData::BusOwned(1));
  EXPECT_FALSE(StoredData::BusOwned(2));
  EXPECT_FALSE(StoredData::BusOwned(3));
  EXPECT_FALSE(StoredData::BusOwned(4));
  StoredData::SetBusOwned(4);
  EXPECT_EQ(prefs().GetInt("car4"), 1);
}

TEST_F(StoredDataTest, BusIndicesAreClampedIntoTheLineUp) {
  struct Case {
    int stored, repaired;
  };
  for (const Case c : {Case{-3, 0}, Case{0, 0}, Case{3, 3}, Case{4, 4}, Case{5, 4}, Case{INT_MAX, 4}}) {
    // Both keys get the same value because a single ClampBusIndices call has to repair the two of
    // them.
    prefs().SetInt("MyPlayers", c.stored);
    prefs().SetInt("PlayerPrice", c.stored);
    StoredData::ClampBusIndices();
    EXPECT_EQ(prefs().GetInt("MyPlayers"), c.repaired) << c.stored;
    EXPECT_EQ(prefs().GetInt("PlayerPrice"), c.repaired) << c.stored;
  }
}

TEST_F(StoredDataTest, OpenLevelsAreRepairedIntoOneToTwelve) {
  struct Case {
    int mode, stored, repaired;
  };
  for (const Case c : {Case{2, 40, 12}, Case{2, -3, 1}, Case{0, 0, 1}, Case{6, 7, 7}, Case{3, 12, 12}}) {
    prefs().SetInt(StoredData::MissionKey(c.mode), c.stored);
    EXPECT_EQ(StoredData::ClampOpenLevels(c.mode), c.repaired);
    EXPECT_EQ(prefs().GetInt(StoredData::MissionKey(c.mode)), c.repaired);
  }
  // The key's number is one above the mode, so the mode 2 cases above go through "Mission3".
  EXPECT_EQ(StoredData::MissionKey(0), "Mission1");
  EXPECT_EQ(StoredData::MissionKey(6), "Mission7");
  // An absent counter opens the first level and is stored so.
  EXPECT_EQ(StoredData::ClampOpenLevels(4), 1);
  EXPECT_EQ(prefs().GetInt("Mission5"), 1);
}

TEST_F(StoredDataTest, AnEmptyNameIsStoredAsNoName) {
  EXPECT_EQ(StoredData::SetPlayerName(""), "No Name");
  EXPECT_EQ(prefs().GetString("uname"), "No Name");
  EXPECT_EQ(StoredData::SetPlayerName("Alex"), "Alex");
  EXPECT_EQ(prefs().GetString("uname"), "Alex");
}

TEST_F(StoredDataTest, CoinsStopAtTheEndsOfTheRangeInsteadOfWrapping) {
  // Plain addition would pass INT_MAX by 190 here, which overflows a signed int.
  StoredData::SetCoins(INT_MAX - 10);
  StoredData::AddCoins(200);
  EXPECT_EQ(StoredData::Coins(), INT_MAX);
  StoredData::SetCoins(300);
  StoredData::AddCoins(-100);
  EXPECT_EQ(prefs().GetInt("Total_Currency"), 200);
}

TEST_F(StoredDataTest, TheRaceSettingsReadAsAbsentUntilStoredSoTheRaceKeepsItsOwn) {
  EXPECT_FALSE(StoredData::Laps());
  EXPECT_FALSE(StoredData::Opponents());
  EXPECT_FALSE(StoredData::AiDifficulty());
  EXPECT_EQ(StoredData::PlayerVehicle(), "");
  StoredData::SetLaps(0);  // stored as it is: the race clamps laps when it spawns
  StoredData::SetOpponents(5);
  StoredData::SetAiDifficulty("Custom");
  StoredData::SetPlayerVehicle("Coach");
  // A stored 0 must come back as a value that is present, unlike the absent reading at the top of
  // the test.
  EXPECT_EQ(StoredData::Laps(), 0);
  EXPECT_EQ(StoredData::Opponents(), 5);
  EXPECT_EQ(StoredData::AiDifficulty(), "Custom");
  EXPECT_EQ(StoredData::PlayerVehicle(), "Coach");
  // The default of -1 would show if the key were missing, so this proves that 0 was written.
  EXPECT_EQ(prefs().GetInt("Laps", -1), 0);
}

}  // namespace
