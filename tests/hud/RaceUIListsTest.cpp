// The racer lists of the HUD (starting grid, live standings, results) and the drift results.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hud/RaceUIScene.h"
#include "support/GameTest.h"

namespace {

using RaceType = RaceManager::RaceType;
using RaceState = RaceManager::RaceState;

// Drives whole races under a fully wired HUD and compares the texts in its rows with what the
// racers did. A test calls hud.Build, runs a frame, and only then adds drivers or writes
// statistics by hand; the order comes from the drivers' numbers or from those statistics. After a
// change of race state another frame runs before the rows are read. The cases that loop start a
// new scene and reset hud on each pass.
class RaceUIListsTest : public testing_support::GameTest {
 protected:
  RaceUIListsTest() { SetFrameTime(0.05f); }

  // The field is a pointer to member, so one helper reads any text column. It stops at the shorter
  // of count and the list, so a list with too few rows shows as a vector mismatch and not as a
  // read past the end.
  std::vector<std::string> Column(const std::vector<hud_test::Row>& rows, engine::ui::Text* hud_test::Row::*field,
                                  size_t count) const {
    std::vector<std::string> out;
    for (size_t k = 0; k < count && k < rows.size(); ++k) out.push_back((rows[k].*field)->text);
    return out;
  }

  hud_test::HudScene hud;
};

TEST_F(RaceUIListsTest, TheStartingGridListsTheRacersFromTheFrontRow) {
  // Start rank 2 puts the player between the other two, which gives the order of names expected
  // below.
  hud.Build(scene(), 3, RaceType::Circuit, 2);
  hud.race.manager->showStartingGrid = true;
  RunFrames(1);
  // Before anything is written, the rows are blank.
  EXPECT_EQ(hud.grid[0].name->text, "");
  RunSeconds(1);
  EXPECT_TRUE(hud.gridPanel->activeSelf());
  EXPECT_FALSE(hud.hud->racePanel->activeSelf());
  using Row = hud_test::Row;
  // Six rows are built for three racers; the fourth entry checks that a row without a racer stays
  // blank.
  EXPECT_EQ(Column(hud.grid, &Row::position, 4), (std::vector<std::string>{"1", "2", "3", ""}));
  EXPECT_EQ(Column(hud.grid, &Row::name, 4),
            (std::vector<std::string>{"Coach Driver", "Player Bus Driver", "Minibus Driver", ""}));
  EXPECT_EQ(Column(hud.grid, &Row::vehicleName, 3), (std::vector<std::string>{"Coach", "Player Bus", "Minibus"}));
}

TEST_F(RaceUIListsTest, LiveStandingsShowARowPerRacerInRankOrderWithThePlayerInItsColour) {
  hud.Build(scene(), 3, RaceType::Circuit, 3, 4);
  RunFrames(1);
  using Row = hud_test::Row;
  // The rows are numbered once; only as many show as there are racers.
  EXPECT_EQ(Column(hud.standings, &Row::position, 4), (std::vector<std::string>{"1", "2", "3", "4"}));
  for (int k = 0; k < 4; ++k) EXPECT_EQ(hud.standings[k].holder->activeSelf(), k < 3) << k;

  // The player starts last and passes both.
  hud.race.AddDrivers(scene(), {{"Coach Driver", 14}, {"Minibus Driver", 12}, {"Player Bus Driver", 22}});
  ASSERT_TRUE(runner().RunUntil([&] { return hud.race.manager->raceStarted; }, 20));
  // Long enough for the standings to be written but too short for the player to catch up, so the
  // starting order is still seen.
  RunSeconds(0.6);
  EXPECT_EQ(Column(hud.standings, &Row::name, 3),
            (std::vector<std::string>{"Coach Driver", "Minibus Driver", "Player Bus Driver"}));
  EXPECT_EQ(hud.standings[2].name->color, hud.hud->racingUI.playerColor);
  EXPECT_EQ(hud.standings[2].position->color, hud.hud->racingUI.playerColor);
  EXPECT_EQ(hud.standings[0].name->color, hud.hud->racingUI.normalColor);
  RunSeconds(6);
  EXPECT_EQ(Column(hud.standings, &Row::name, 3),
            (std::vector<std::string>{"Player Bus Driver", "Coach Driver", "Minibus Driver"}));
  // The colour belongs to the racer and not to the row: it has moved from the third row to the
  // first, and the third is back to normalColor.
  EXPECT_EQ(hud.standings[0].name->color, hud.hud->racingUI.playerColor);
  EXPECT_EQ(hud.standings[2].name->color, hud.hud->racingUI.normalColor);
  EXPECT_EQ(Column(hud.standings, &Row::position, 3), (std::vector<std::string>{"1", "2", "3"}));
}

TEST_F(RaceUIListsTest, SpeedTrapListsCarryTheSummedTrapSpeedsInMph) {
  hud.Build(scene(), 2, RaceType::SpeedTrap, 1);
  RunFrames(1);
  ASSERT_TRUE(runner().RunUntil([&] { return hud.race.manager->raceStarted; }, 20));
  // The records are written by hand, so no drivers are needed. The player starts in front, so the
  // coach can lead below only through 87.5 against 60.
  hud.race.Racer(scene(), "Coach Driver")->speedRecord = 87.5f;
  hud.race.Racer(scene(), "Player Bus Driver")->speedRecord = 60;
  RunFrames(1);
  // Ranked by the trap speeds: the coach leads.
  EXPECT_EQ(hud.standings[0].name->text, "Coach Driver [87.5 mph]");
  // A whole number is shown without decimals, while 87.5 keeps its one.
  EXPECT_EQ(hud.standings[1].name->text, "Player Bus Driver [60 mph]");
  // Switching the state directly brings up the results without anyone driving to the finish.
  hud.race.manager->SwitchRaceState(RaceState::Complete);
  RunFrames(1);
  EXPECT_EQ(hud.results[0].name->text, "Coach Driver [87.5 mph]");
}

TEST_F(RaceUIListsTest, ResultsListTheFinishingOrderAndTheRacersStillOnTheTrack) {
  hud.Build(scene(), 3, RaceType::Circuit, 2);
  hud.race.manager->totalLaps = 1;
  RunFrames(1);
  hud.race.AddDrivers(scene(), {{"Coach Driver", 30}, {"Player Bus Driver", 25}, {"Minibus Driver", 8}});
  Statistics* player = hud.Player(scene());
  // The race turns Complete while the minibus, with by far the lowest number, is still on its only
  // lap. That gives one results list with both finished and running racers.
  ASSERT_TRUE(runner().RunUntil([&] { return hud.race.manager->_raceState == RaceState::Complete; }, 60));
  RunFrames(1);
  EXPECT_TRUE(hud.hud->raceCompletePanel->activeSelf());
  EXPECT_TRUE(hud.resultsPanel->activeSelf());
  using Row = hud_test::Row;
  EXPECT_EQ(Column(hud.results, &Row::position, 4), (std::vector<std::string>{"1", "2", "3", ""}));
  EXPECT_EQ(Column(hud.results, &Row::name, 3),
            (std::vector<std::string>{"Coach Driver", "Player Bus Driver", "Minibus Driver"}));
  EXPECT_EQ(Column(hud.results, &Row::vehicleName, 3), (std::vector<std::string>{"Coach", "Player Bus", "Minibus"}));
  EXPECT_EQ(hud.results[1].totalTime->text, player->totalRaceTime);
  EXPECT_EQ(hud.results[1].bestLapTime->text, player->bestLapTime);
  // Guards against two rows being filled from the same racer's time.
  EXPECT_NE(hud.results[0].totalTime->text, hud.results[1].totalTime->text);
  // The minibus has not completed its lap.
  EXPECT_EQ(hud.results[2].totalTime->text, "Running...");
  EXPECT_EQ(hud.results[2].bestLapTime->text, "--:--:--");

  Statistics* minibus = hud.race.Racer(scene(), "Minibus Driver");
  // The race goes on after Complete, so the last racer can still finish, and its row must then
  // change from the placeholders to real times.
  ASSERT_TRUE(runner().RunUntil([&] { return minibus->finishedRace; }, 60));
  RunFrames(1);
  EXPECT_EQ(hud.results[2].totalTime->text, minibus->totalRaceTime);
  EXPECT_NE(hud.results[2].bestLapTime->text, "--:--:--");
}

TEST_F(RaceUIListsTest, AResultOthersCanStillBeatIsMarkedProvisionalUntilEveryRacerIsDone) {
  struct Case {
    RaceType type;
    bool provisional;
  };
  // In a speed trap race the coach may still pass the player's sum of speeds, so the result is
  // open; in a circuit race whoever comes in later stays behind.
  for (const Case c : {Case{RaceType::SpeedTrap, true}, Case{RaceType::Circuit, false}}) {
    SCOPED_TRACE(static_cast<int>(c.type));
    engine().NewScene("Test");
    // The new scene leaves the old pointers useless, and Build appends its rows. Without this
    // reset results[1] would still be a row of the first pass.
    hud = {};
    hud.Build(scene(), 2, c.type, 1);
    hud.race.manager->totalLaps = 1;
    RunFrames(1);
    hud.race.AddDrivers(scene(), {{"Player Bus Driver", 30}, {"Coach Driver", 8}});
    ASSERT_TRUE(runner().RunUntil([&] { return hud.race.manager->_raceState == RaceState::Complete; }, 60));
    RunFrames(1);
    // Both race types show the coach as running, so the provisional line alone tells them apart.
    EXPECT_EQ(hud.results[1].totalTime->text, "Running...");
    EXPECT_EQ(hud.provisional->text, c.provisional ? "PROVISIONAL: racers still on track" : "");
    Statistics* coach = hud.race.Racer(scene(), "Coach Driver");
    ASSERT_TRUE(runner().RunUntil([&] { return coach->finishedRace; }, 60));
    RunFrames(2);
    EXPECT_EQ(hud.provisional->text, "");
  }
}

TEST_F(RaceUIListsTest, KnockedOutRacersShowAsSuchInTheResults) {
  hud.Build(scene(), 3, RaceType::LapKnockout, 1);
  RunFrames(1);
  hud.race.AddDrivers(scene(), {{"Player Bus Driver", 26}, {"Coach Driver", 24}, {"Minibus Driver", 20}});
  // The limit is twice that of the one-lap tests, as totalLaps is left alone here and the race has
  // to last until the others are knocked out.
  ASSERT_TRUE(runner().RunUntil([&] { return hud.race.manager->_raceState == RaceState::Complete; }, 120));
  RunFrames(1);
  using Row = hud_test::Row;
  EXPECT_EQ(Column(hud.results, &Row::name, 3),
            (std::vector<std::string>{"Player Bus Driver", "Coach Driver", "Minibus Driver"}));
  // Only the winner has a time. The two knocked out still keep an order between them, the coach
  // with 24 ahead of the minibus with 20.
  EXPECT_EQ(Column(hud.results, &Row::totalTime, 3),
            (std::vector<std::string>{hud.Player(scene())->totalRaceTime, "Knocked Out", "Knocked Out"}));
}

TEST_F(RaceUIListsTest, DriftResultsShowTheScoresAndTheMedalOfThePointsClass) {
  struct Case {
    float points;
    const char* total;
    bool gold, silver, bronze;
  };
  // Gold from 10,000, silver from 5,000, bronze from 1,000 and below it too.
  const Case cases[] = {{12500, "Total Points : 12,500", true, false, false},
                        {5000, "Total Points : 5,000", false, true, false},
                        {1000, "Total Points : 1,000", false, false, true},
                        {400, "Total Points : 400", false, false, true}};
  // 5000 and 1000 lie exactly on their limits, which shows that a limit belongs to the higher
  // class; 400 lies below the lowest one and still gets bronze.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.points);
    engine().NewScene("Test");
    hud = {};
    hud.Build(scene(), 1, RaceType::Drift, 1);
    RunFrames(2);
    DriftPointController* drift = hud.Player(scene())->GetComponent<DriftPointController>();
    ASSERT_NE(drift, nullptr);
    // Scores are set directly, so the medal depends on the case alone and not on any driving.
    drift->totalDriftPoints = c.points;
    drift->bestDrift = 4000.4f;
    drift->longestDrift = 12.345f;
    RunSeconds(0.6);  // the medal class is written every half second
    hud.race.manager->SwitchRaceState(RaceState::Complete);
    RunFrames(1);
    EXPECT_TRUE(hud.driftResultsPanel->activeSelf());
    EXPECT_FALSE(hud.resultsPanel->activeSelf());
    EXPECT_EQ(hud.driftTotal->text, c.total);
    EXPECT_EQ(hud.driftTime->text, "Time : " + hud.Player(scene())->totalRaceTime);
    EXPECT_EQ(hud.bestDrift->text, "Best Drift : 4,000 pts");
    // As a float 12.345 is slightly more than 12.345, so two decimals round up to 12.35; the best
    // drift of 4000.4 loses its fraction.
    EXPECT_EQ(hud.longestDrift->text, "Longest Drift : 12.35 s");
    // The three checks together make sure that the other two medals are off, not just that the
    // right one is on.
    EXPECT_EQ(hud.gold->enabled(), c.gold);
    EXPECT_EQ(hud.silver->enabled(), c.silver);
    EXPECT_EQ(hud.bronze->enabled(), c.bronze);
  }
}

}  // namespace
