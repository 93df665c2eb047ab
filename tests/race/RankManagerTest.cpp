/*
 * Pins down how RankManager orders racers and when the positions reach their Statistics. Most
 * tests build four racers in a race that never starts, write completions, ranks and speed records
 * by hand, let the manager run for a while and then compare its table with the ranks on the
 * racers. Knockouts and finishes go through the game's own calls, which have to move racers
 * without progress on the track. The drift grading and the entry comparison are also tested
 * directly, without a scene.
 */
#include "race/RankManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "race/RaceFlowScene.h"
#include "support/GameTest.h"
#include "vehicles/DriftPointController.h"

namespace {

using RaceType = RaceManager::RaceType;

class RankManagerTest : public testing_support::GameTest {
 protected:
  RankManagerTest() { SetFrameTime(0.02f); }

  // Four racers standing still with the given completions and ranks; the race never starts.
  void FourRacers(RaceType type) {
    race.Build(scene(), 4, type, 1);
    // Has to be set before the first frame runs, which is when the racers appear on the grid.
    race.manager->showStartingGrid = true;
    RunFrames(1);
    racers = race.Racers(scene());
    ASSERT_EQ(racers.size(), 4u);
    // A running tracker could overwrite the completions that the tests write by hand.
    for (Statistics* racer : racers) racer->GetComponent<ProgressTracker>()->SetEnabled(false);
  }

  // Leaving out the last argument resets the speed record to 0, so a speed-trap test has to pass
  // it on each call.
  void Set(size_t k, float completion, int rank, float speedRecord = 0) {
    racers[k]->GetComponent<ProgressTracker>()->raceCompletion = completion;
    racers[k]->rank = rank;
    racers[k]->speedRecord = speedRecord;
  }

  std::vector<const Statistics*> Order() const {
    std::vector<const Statistics*> order;
    for (const RankManager::Ranker& entry : race.ranks->racerRanks) {
      // An entry without a racer becomes null, so a stale or unfilled entry shows up as a mismatch
      // instead of a crash.
      order.push_back(entry.racer ? entry.racer->GetComponent<Statistics>() : nullptr);
    }
    return order;
  }

  race_test::RaceScene race;
  std::vector<Statistics*> racers;
};

TEST_F(RankManagerTest, EqualCompletionsKeepTheRacerAlreadyAhead) {
  FourRacers(RaceType::Circuit);
  Set(0, 50, 2);
  Set(1, 50, 1);
  Set(2, 40, 3);
  Set(3, 10, 4);
  RunFrames(1);
  // Racers 0 and 1 tie at 50, so only the rank they already hold separates them: racer 1 came in
  // as first and stays there.
  EXPECT_EQ(Order(), (std::vector<const Statistics*>{racers[1], racers[0], racers[2], racers[3]}));
  RunSeconds(0.6);
  EXPECT_EQ(racers[1]->rank, 1);
  EXPECT_EQ(racers[0]->rank, 2);
}

TEST_F(RankManagerTest, ASpeedTrapRaceRanksBySummedSpeedsWhateverTheTrackPosition) {
  FourRacers(RaceType::SpeedTrap);
  Set(0, 90, 1, 100);
  Set(1, 80, 2, 310);
  Set(2, 70, 3, std::numeric_limits<float>::quiet_NaN());
  Set(3, 10, 4, 220);
  RunSeconds(0.6);
  // By completion the order would be 0, 1, 2, 3. The sums 310, 220 and 100 give 1, 3, 0 instead,
  // and the racer whose sum is not a number goes last without upsetting the others.
  EXPECT_EQ(Order(), (std::vector<const Statistics*>{racers[1], racers[3], racers[0], racers[2]}));
  EXPECT_EQ(racers[1]->rank, 1);
  EXPECT_EQ(racers[2]->rank, 4);
}

TEST_F(RankManagerTest, DriftPointsAreGradedIntoMedals) {
  struct Case {
    float points;
    int rank;
  };
  // The limits are inclusive: 10000 is still first and 9999 is second. Anything under the lowest
  // limit is 4, meaning no medal.
  const Case cases[] = {{12000, 1}, {10000, 1}, {9999, 2}, {5000, 2}, {1000, 3}, {999, 4}, {0, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.points);
    EXPECT_EQ(RankManager::DriftRank(c.points, 10000, 5000, 1000), c.rank);
  }
  // In a drift race the medal is what lands in the record.
  race.Build(scene(), 1, RaceType::Drift, 1);
  RunFrames(1);
  Statistics* player = race.Player(scene());
  ASSERT_NE(player->GetComponent<DriftPointController>(), nullptr);
  player->GetComponent<DriftPointController>()->totalDriftPoints = 5200;
  RunSeconds(0.6);
  EXPECT_EQ(player->rank, 2);
}

TEST_F(RankManagerTest, TheFirstRanksArriveATenthOfASecondIn) {
  FourRacers(RaceType::Circuit);
  // Only one frame of 0.02 s has run here, so the ranks still hold 0, which stands for not ranked
  // yet.
  for (Statistics* racer : racers) EXPECT_EQ(racer->rank, 0);
  RunSeconds(0.12);
  for (Statistics* racer : racers) EXPECT_GT(racer->rank, 0);
}

TEST_F(RankManagerTest, AKnockedOutRacerLeavesTheCountButKeepsItsPosition) {
  FourRacers(RaceType::Circuit);
  for (size_t k = 0; k < 4; ++k) Set(k, 40.0f - 10.0f * static_cast<float>(k), static_cast<int>(k) + 1);
  RunSeconds(0.6);
  EXPECT_EQ(race.ranks->totalRacers, 4);
  EXPECT_EQ(race.ranks->currentRacers, 4);
  EXPECT_EQ(race.ranks->racerRanks.size(), 4u);

  race.manager->KnockoutRacer(racers[3]);
  EXPECT_EQ(race.ranks->totalRacers, 4);
  EXPECT_EQ(race.ranks->currentRacers, 3);
  // The leader drops back; the knocked-out racer keeps fourth.
  Set(0, 5, racers[0]->rank);
  RunSeconds(1);
  // With completions 5, 30, 20 and 10, progress alone would put racer 0 last. Racer 3 is out, so
  // racer 0 can fall no further than third.
  EXPECT_EQ(racers[0]->rank, 3);
  EXPECT_EQ(racers[1]->rank, 1);
  EXPECT_EQ(racers[3]->rank, 4);
}

TEST_F(RankManagerTest, KnockedOutRacersRankAfterThoseStillInTheLastOneOutFirst) {
  // A checkpoint clock can run out for a racer who is not last: every racer keeps one entry
  // and the positions stay 1 to 4.
  FourRacers(RaceType::Checkpoints);
  for (size_t k = 0; k < 4; ++k) Set(k, 40.0f - 10.0f * static_cast<float>(k), static_cast<int>(k) + 1);
  RunSeconds(0.6);
  // The two lists are indexed differently: `order` names the racers from first to last, while
  // `ranks` holds the position of racer 0, 1, 2 and 3 in turn.
  auto expectTable = [&](const std::vector<const Statistics*>& order, const std::vector<int>& ranks) {
    EXPECT_EQ(Order(), order);
    for (size_t k = 0; k < racers.size(); ++k) EXPECT_EQ(racers[k]->rank, ranks[k]) << racers[k]->racerDetails.racerName;
  };

  race.manager->KnockoutRacer(racers[1]);
  EXPECT_EQ(race.ranks->currentRacers, 3);
  // No frame runs between the knockout and this check, so KnockoutRacer has to update both the
  // table and the ranks before it returns.
  expectTable({racers[0], racers[2], racers[3], racers[1]}, {1, 4, 2, 3});
  race.manager->KnockoutRacer(racers[0]);
  RunSeconds(1);
  // Racer 0 goes out second and so lands above racer 1, who went out first.
  expectTable({racers[2], racers[3], racers[0], racers[1]}, {3, 4, 1, 2});
  // Going out twice changes nothing.
  race.manager->KnockoutRacer(racers[1]);
  RunSeconds(1);
  expectTable({racers[2], racers[3], racers[0], racers[1]}, {3, 4, 1, 2});
  // Last place means the lowest racer still in, here racer 3 in second position, and not the
  // bottom entry of the table.
  EXPECT_EQ(race.manager->GetLastPlace(), racers[3]);
}

TEST_F(RankManagerTest, CrossingTheLineFixesThePositionWhereProgressRanks) {
  struct Case {
    RaceType type;
    std::vector<int> ranks;  // after the two trailing racers finish, in that order
  };
  // Racers 2 and 3 trail on track but cross the line first; in a speed-trap race the summed
  // speeds still decide.
  const Case cases[] = {
      {RaceType::Circuit, {3, 4, 1, 2}},
      {RaceType::Checkpoints, {3, 4, 1, 2}},
      {RaceType::SpeedTrap, {1, 2, 3, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    engine().NewScene("Test");
    // The race helper still refers to the scene of the previous case, so it starts afresh along
    // with the scene.
    race = {};
    FourRacers(c.type);
    for (size_t k = 0; k < 4; ++k) {
      // Completions run 90, 80, 70, 60 and speed sums 400, 300, 200, 100, so both measures agree
      // on 0, 1, 2, 3 until somebody finishes.
      Set(k, 90.0f - 10.0f * static_cast<float>(k), static_cast<int>(k) + 1, 400.0f - 100.0f * static_cast<float>(k));
    }
    RunSeconds(0.6);
    racers[2]->FinishRace();
    // Read straight after the call: finishing lifts racer 2 from third to first at once, except
    // where speeds decide.
    EXPECT_EQ(racers[2]->rank, c.type == RaceType::SpeedTrap ? 3 : 1);
    racers[3]->FinishRace();
    // Level completions (a finisher's is full) leave the crossing order as it was.
    for (Statistics* racer : racers) racer->GetComponent<ProgressTracker>()->raceCompletion = 100;
    RunSeconds(1);
    for (size_t k = 0; k < racers.size(); ++k) EXPECT_EQ(racers[k]->rank, c.ranks[k]) << k;
    racers[0]->FinishRace();
    racers[1]->FinishRace();
    RunSeconds(1);
    // The later finishers line up behind the earlier ones, although all four completions are level
    // at 100.
    if (c.type != RaceType::SpeedTrap) EXPECT_EQ(Order(), (std::vector<const Statistics*>{racers[2], racers[3], racers[0], racers[1]}));
  }
}

TEST_F(RankManagerTest, TheComparisonOrdersNotANumberBelowEverything) {
  using Ranker = RankManager::Ranker;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float x, y;
    int sign;
  };
  // Two values that are not numbers must compare as equal; if each came below the other, the sort
  // would have no consistent order to work with.
  for (const Case c : {Case{1, 2, -1}, Case{2, 1, 1}, Case{3, 3, 0}, Case{nan, -1e30f, -1}, Case{5, nan, 1},
                       Case{nan, nan, 0}}) {
    Ranker x;
    x.raceCompletion = c.x;
    Ranker y;
    y.raceCompletion = c.y;
    const int result = Ranker::Compare(x, y);
    // Only the sign of the result matters, so it is reduced to -1, 0 or 1 before comparing.
    EXPECT_EQ((result > 0) - (result < 0), c.sign) << c.x << " vs " << c.y;
  }
}

}  // namespace
