/*
 * Plays whole races in simulated time and checks the outcome through the recorded events, the
 * manager's state and the texts on screen. A test builds the scene, adjusts the manager's fields,
 * and runs a frame so that the racers spawn; only then can it attach scripted drivers, which move
 * at fixed speeds and report each gate they pass. Because speeds, grid distances and the 320-unit
 * lap are known, the moments of laps, knockouts and finishes can be worked out in advance. Event
 * times are game time, so they stand still during a pause.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/core/EventLog.h"
#include "engine/core/Time.h"
#include "engine/platform/Application.h"
#include "input/PlayerControl.h"
#include "race/DataLoader.h"
#include "race/PlayerData.h"
#include "race/RaceFlowScene.h"
#include "support/GameTest.h"

namespace {

using RaceType = RaceManager::RaceType;
using RaceState = RaceManager::RaceState;
using Json = nlohmann::json;

class RaceFlowTest : public testing_support::GameTest {
 protected:
  RaceFlowTest() {
    // Events fall on frame boundaries, so the time tolerances of 0.03 and 0.05 s used below allow
    // one to two frames of slack.
    SetFrameTime(0.02f);
    FreshLog();
  }
  // The current log is a global pointer to an object this fixture owns, so it is cleared before
  // the member is destroyed.
  ~RaceFlowTest() override { engine::EventLog::SetCurrent(nullptr); }

  // Assigning the new log destroys the old one, so the new one has to be installed straight after.
  void FreshLog() {
    events = std::make_unique<engine::EventLog>();
    engine::EventLog::SetCurrent(events.get());
  }
  // A new empty scene for the next case of a table.
  void FreshScene() {
    FreshLog();
    engine().NewScene("Test");
    // Drops the pointers into the previous scene and the list of checkpoint gates, which would
    // otherwise be handed to the next case's drivers.
    race = {};
  }

  // The events of one kind, in order.
  std::vector<Json> Events(const std::string& kind) const {
    std::vector<Json> found;
    for (const Json& event : events->Events()) {
      if (event["event"] == kind) found.push_back(event);
    }
    return found;
  }
  // Returns -1 when no such event was recorded, so a missing event shows up as a failed time
  // comparison.
  double FirstTime(const std::string& kind) const {
    const std::vector<Json> found = Events(kind);
    return found.empty() ? -1 : found.front()["t"].get<double>();
  }

  std::unique_ptr<engine::EventLog> events;
  race_test::RaceScene race;
};

TEST_F(RaceFlowTest, CountdownShowsTheNumbersThenGoAndReleasesTheRacersFourSecondsLater) {
  struct Case {
    int countdownFrom;
    std::vector<std::string> texts;
    double goAfterDelay;  // seconds from the end of the delay to "GO!"
  };
  // "GO!" comes one second more than the starting number after the delay: 3 + 1 = 4 s, or 0 + 1 =
  // 1 s when there are no numbers to show.
  const Case cases[] = {
      {3, {"3", "2", "1", "GO!", ""}, 4.0},
      {0, {"GO!", ""}, 1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.countdownFrom);
    FreshScene();
    race.Build(scene(), 2, RaceType::Circuit, 1);
    // Has to be set before the first frame, in which the manager starts.
    race.manager->countdownFrom = c.countdownFrom;

    RunFrames(1);
    EXPECT_EQ(race.manager->_raceState, RaceState::Racing);
    // Counting from 3, "GO!" falls at 7 s, the release at 11 s and the clearing of the text at 12
    // s, so the 13 s run here covers them all.
    RunSeconds(3.0 + c.goAfterDelay + 6.0);

    std::vector<std::string> texts;
    for (const Json& shown : Events("countdown")) texts.push_back(shown["text"]);
    EXPECT_EQ(texts, c.texts);
    const std::vector<Json> shown = Events("countdown");
    // The last event is the empty text that clears the display, which makes "GO!" the one before
    // it.
    const double go = shown[shown.size() - 2]["t"];
    EXPECT_NEAR(go - FirstTime("state"), 3.0 + c.goAfterDelay, 0.05);
    EXPECT_NEAR(FirstTime("raceStart") - go, 4.0, 0.03);
    EXPECT_NEAR(shown.back()["t"].get<double>() - FirstTime("raceStart"), 1.0, 0.03);
    EXPECT_TRUE(race.manager->raceStarted);
    EXPECT_EQ(race.countdown->text, "");
  }
}

TEST_F(RaceFlowTest, PauseFreezesTheCountdownMessagesAndRespawnsUntilResumed) {
  race.Build(scene(), 2, RaceType::Circuit, 1);
  // The stored volume is what resuming has to bring back after the pause has set the output to
  // zero.
  prefs().SetFloat("MasterVolume", 0.4f);
  RunFrames(1);
  // Two seconds lie inside the 3 s start delay, so no number has been shown when the pause begins.
  RunSeconds(2);
  race.hud->ShowRaceInfo("Hello", 2, engine::Color::White());
  race.manager->PauseRace();
  EXPECT_EQ(race.manager->_raceState, RaceState::Paused);
  EXPECT_EQ(engine::Audio::MasterVolume(), 0.0f);

  // Far longer than both the message's 2 s and the rest of the countdown, so either would have run
  // out if it ignored the pause.
  RunSeconds(30);
  EXPECT_TRUE(Events("countdown").empty());
  EXPECT_FALSE(race.manager->raceStarted);
  EXPECT_EQ(race.raceInfo->text, "Hello");

  // The same call toggles: the first pauses and this one resumes.
  race.manager->PauseRace();
  EXPECT_EQ(race.manager->_raceState, RaceState::Racing);
  EXPECT_FLOAT_EQ(engine::Audio::MasterVolume(), 0.4f);
  RunSeconds(3);
  EXPECT_EQ(race.raceInfo->text, "");
  // Unpaused time now adds up to 2 + 3 + 8 = 13 s, past the release at 11 s.
  RunSeconds(8);
  EXPECT_TRUE(race.manager->raceStarted);
  // Event times are game time, which stood still too: the release comes as if never paused.
  EXPECT_NEAR(FirstTime("raceStart") - FirstTime("state"), 3.0 + 4.0 + 4.0, 0.05);
}

// The window losing the player (another window, a call) pauses a running race and silences
// it once; coming back leaves it paused until the player resumes.
TEST_F(RaceFlowTest, LosingTheWindowsFocusPausesAndSilencesTheRace) {
  race.Build(scene(), 2, RaceType::Circuit, 1);
  prefs().SetFloat("MasterVolume", 0.4f);
  RunFrames(1);
  // The racers are released after 3 + 4 + 4 = 11 s, so the race is running by now.
  RunSeconds(12);
  ASSERT_TRUE(race.manager->raceStarted);
  engine::Application::SetFocused(false);
  RunFrames(3);
  engine::Application::SetFocused(true);
  EXPECT_EQ(race.manager->_raceState, RaceState::Paused);
  EXPECT_EQ(engine::Time::timeScale(), 0.0f);
  EXPECT_EQ(engine::Audio::MasterVolume(), 0.0f);
  // Further frames with the focus back show that regaining it does not resume the race by itself.
  RunFrames(3);
  EXPECT_EQ(race.manager->_raceState, RaceState::Paused) << "waits for the player";
  race.manager->PauseRace();
  EXPECT_EQ(race.manager->_raceState, RaceState::Racing);
  EXPECT_FLOAT_EQ(engine::Audio::MasterVolume(), 0.4f);
}

TEST_F(RaceFlowTest, PausingOnTheStartingGridIsIgnored) {
  race.Build(scene(), 2, RaceType::Circuit, 1);
  // Read when the manager starts, so it must be set before the first frame; the race then waits on
  // the grid instead of counting down.
  race.manager->showStartingGrid = true;
  RunFrames(2);
  race.manager->PauseRace();
  EXPECT_EQ(race.manager->_raceState, RaceState::StartingGrid);
  EXPECT_EQ(engine::Time::timeScale(), 1.0f);
  EXPECT_TRUE(race.cameras->startingGridCamera->enabled());
  EXPECT_FALSE(race.cameras->playerCamera->enabled());
  // Longer than the usual 3 s delay, so a countdown that had wrongly begun would have shown
  // something by now.
  RunSeconds(5);
  EXPECT_TRUE(Events("countdown").empty());

  // The grid's start control runs the countdown with its own delay.
  race.hud->StartCountDown(1);
  // No frame runs in between: the state and the cameras change within the call itself.
  EXPECT_EQ(race.manager->_raceState, RaceState::Racing);
  EXPECT_TRUE(race.cameras->playerCamera->enabled());
  RunSeconds(10);
  // The three numbers, "GO!" and the empty text that clears it.
  EXPECT_EQ(Events("countdown").size(), 5u);
  EXPECT_NEAR(FirstTime("raceStart") - FirstTime("state"), 1.0 + 4.0 + 4.0, 0.05);
}

TEST_F(RaceFlowTest, EliminationKnocksOutTheLastRacerEveryIntervalAndThePlayerWinsWhenAlone) {
  race.Build(scene(), 4, RaceType::Elimination, 1);
  // The fastest racer covers about 2400 units in 100 s, some 7.5 laps, so nobody can finish on
  // distance and only eliminations decide the race.
  race.manager->totalLaps = 20;
  RunFrames(1);
  // Speeds fall in grid order, so the running order never changes and the slowest racer left is
  // last at each elimination.
  race.AddDrivers(scene(), {{"Player Bus Driver", 24}, {"Coach Driver", 22}, {"Minibus Driver", 20}, {"Double Decker Driver", 18}});
  ASSERT_TRUE(runner().RunUntil([&] { return race.manager->raceStarted; }, 20));
  const double start = FirstTime("raceStart");
  RunSeconds(100);

  const std::vector<Json> outs = Events("knockout");
  ASSERT_EQ(outs.size(), 3u);
  const char* expected[] = {"Double Decker Driver", "Minibus Driver", "Coach Driver"};
  for (size_t k = 0; k < outs.size(); ++k) {
    EXPECT_EQ(outs[k]["racer"], expected[k]);
    // One knockout falls every 30 s after the start: at 30, 60 and 90.
    EXPECT_NEAR(outs[k]["t"].get<double>() - start, 30.0 * static_cast<double>(k + 1), 0.05);
  }
  const std::vector<Json> finishes = Events("finish");
  ASSERT_EQ(finishes.size(), 1u);
  EXPECT_EQ(finishes[0]["racer"], "Player Bus Driver");
  EXPECT_EQ(finishes[0]["rank"], 1);
  // The finish coincides with the third knockout, because that leaves the player alone.
  EXPECT_NEAR(finishes[0]["t"].get<double>() - start, 90.0, 0.05);
  EXPECT_TRUE(race.manager->raceCompleted);
  EXPECT_EQ(race.manager->_raceState, RaceState::Complete);
  EXPECT_EQ(race.finishedText->text, "RACE COMPLETED");
}

TEST_F(RaceFlowTest, AnEliminatedPlayerSeesTheFailPanelTheAIDrivesOnAndNothingIsPaid) {
  race.Build(scene(), 3, RaceType::Elimination, 3);
  race.manager->totalLaps = 20;
  // Every position has a prize, so an unpaid player shows that elimination withholds the reward,
  // not that the table lacks an entry.
  race.manager->raceRewards = {{500, "", ""}, {300, "", ""}, {100, "", ""}};
  RunFrames(1);
  race.AddDrivers(scene(), {{"Player Bus Driver", 10}, {"Coach Driver", 22}, {"Minibus Driver", 20}});
  // With the release at 11 s this is 39 s of racing: past the first elimination at 30 s, which
  // takes the slow player, but short of the second at 60 s.
  RunSeconds(50);

  Statistics* player = race.Player(scene());
  ASSERT_NE(player, nullptr);
  EXPECT_TRUE(player->knockedOut);
  EXPECT_EQ(race.manager->_raceState, RaceState::KnockedOut);
  EXPECT_EQ(race.failTitle->text, "ELIMINATED");
  EXPECT_EQ(race.failReason->text, "You were eliminated from the race.");
  EXPECT_FALSE(player->GetComponent<PlayerControl>()->enabled());
  // The player's template carries no AI driver, so this one was added when the player was knocked
  // out.
  ASSERT_NE(player->GetComponent<OpponentControl>(), nullptr);
  EXPECT_TRUE(player->GetComponent<OpponentControl>()->enabled());
  EXPECT_FALSE(race.manager->raceCompleted);
  EXPECT_TRUE(Events("reward").empty());
  EXPECT_FALSE(prefs().HasKey("Currency"));
  const std::vector<Json> outs = Events("knockout");
  ASSERT_FALSE(outs.empty());
  EXPECT_EQ(outs[0]["title"], "ELIMINATED");
  const std::vector<Json> infos = Events("info");
  ASSERT_FALSE(infos.empty());
  EXPECT_EQ(infos[0]["text"], "Player Bus Driver eliminated.");
  // Pausing stays possible, and resuming goes back to racing with the AI at the wheel.
  race.manager->PauseRace();
  EXPECT_EQ(race.manager->_raceState, RaceState::Paused);
  race.manager->PauseRace();
  EXPECT_EQ(race.manager->_raceState, RaceState::Racing);
}

TEST_F(RaceFlowTest, RewardsPayTheEntryOfTheFinishingPositionOnce) {
  struct Case {
    int position;
    std::string shown;
    bool vehicleUnlocked;
  };
  // Positions count from 1: position 2 takes the second entry, so 100000 + 1500 = 101500. Position
  // 4 lies past the three entries and 0 before the first, and both must pay nothing.
  const Case cases[] = {
      {2, "You won : 1,500 Cr", true},
      {4, "", false},
      {0, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.position);
    // Unlock keys stored by one case would otherwise still be there when the next one expects
    // none.
    prefs().DeleteAll();
    prefs().SetInt("Currency", 100000);
    // A static value that outlives the scene, so it is reset for each case.
    PlayerData::currency = 0;
    FreshScene();
    race.Build(scene(), 2, RaceType::Circuit, 1);
    race.manager->raceRewards = {{5000, "", ""}, {1500, "Bus2", "Track2"}, {0, "Bus3", ""}};
    RunFrames(1);
    engine::LogCapture capture;
    race.manager->CalculateRaceRewards(c.position);
    EXPECT_EQ(prefs().GetInt("Currency"), c.position == 2 ? 101500 : 100000);
    EXPECT_EQ(race.rewardCurrency->text, c.shown);
    EXPECT_EQ(prefs().HasKey("Bus2"), c.vehicleUnlocked);
    EXPECT_EQ(prefs().HasKey("Track2"), c.vehicleUnlocked);
    EXPECT_EQ(capture.Count("Reward Currency : 1500"), c.position == 2 ? 1 : 0);
    EXPECT_EQ(capture.Count("Reward Vehicle : Bus2"), c.position == 2 ? 1 : 0);
  }
  // An unlock already owned is neither stored again nor shown.
  engine::LogCapture capture;
  // The last case's scene and reward table are still in place; the third entry has no currency,
  // only a vehicle.
  race.manager->CalculateRaceRewards(3);
  race.manager->CalculateRaceRewards(3);
  EXPECT_EQ(capture.Count("Reward Vehicle : Bus3"), 1);
}

TEST_F(RaceFlowTest, AScoreThatOthersCanStillBeatIsPaidOnceEveryRacerIsDone) {
  // The player crosses the line first in a speed-trap race, but the coach, still on track,
  // goes on to beat the player's summed trap speeds.
  race.Build(scene(), 2, RaceType::SpeedTrap, 1);
  // One lap keeps the two finishes well apart: the player at 30 units per second is done long
  // before the coach at 10.
  race.manager->totalLaps = 1;
  race.manager->raceRewards = {{1000, "", ""}, {500, "", ""}};
  RunFrames(1);
  race.AddDrivers(scene(), {{"Player Bus Driver", 30}, {"Coach Driver", 10}});
  Statistics* player = race.Player(scene());
  Statistics* coach = race.Racer(scene(), "Coach Driver");
  // The scene has no speed traps, so the records are set by hand; the player leads 200 to 100 when
  // it crosses the line.
  player->speedRecord = 200;
  coach->speedRecord = 100;
  ASSERT_TRUE(runner().RunUntil([&] { return race.manager->_raceState == RaceState::Complete; }, 60));
  EXPECT_EQ(player->rank, 1);
  EXPECT_TRUE(race.manager->raceCompleted);
  // The player's race is complete, but the result stays open while the coach can still improve its
  // score.
  EXPECT_FALSE(race.manager->resultFinal);
  EXPECT_TRUE(Events("reward").empty());
  EXPECT_TRUE(Events("result").empty());

  // Raised while the coach is still driving, which moves the player down to second before the
  // result is settled.
  coach->speedRecord = 300;
  ASSERT_TRUE(runner().RunUntil([&] { return race.manager->resultFinal; }, 60));
  EXPECT_TRUE(coach->finishedRace);
  EXPECT_EQ(race.manager->finalRank, 2);
  EXPECT_EQ(player->rank, 2);
  // The position must hold after the result is final, and the reward must not be paid a second
  // time.
  RunSeconds(2);
  EXPECT_EQ(player->rank, 2);
  const std::vector<Json> rewards = Events("reward");
  ASSERT_EQ(rewards.size(), 1u);
  // The second entry of the table, not the 1000 that the player's provisional first place would
  // have earned.
  EXPECT_EQ(rewards[0]["currency"], 500);
  ASSERT_EQ(Events("result").size(), 1u);
  EXPECT_EQ(Events("result")[0]["rank"], 2);
}

TEST_F(RaceFlowTest, TheLastRacerLeftInAnEliminationRaceWinsPlayerOrNot) {
  struct Case {
    std::string name;
    std::vector<std::pair<std::string, float>> speeds;
    std::vector<std::pair<std::string, int>> finishes;  // in finishing order, with the position
    double decidedAt;                                  // seconds after the start
  };
  // Eliminations come at 30 and 60 s. In the first case the player goes, then the minibus; the
  // coach covers at most 630 units in 60 s, short of two laps (640), so it wins by surviving. In
  // the second the coach needs 658 units from its grid place, about 22 s at speed 30, and so
  // finishes before the first elimination; the double decker and the minibus then go out, leaving
  // the player second.
  const Case cases[] = {
      // The player is out first; the coach outlasts the minibus.
      {"opponent survives",
       {{"Player Bus Driver", 8}, {"Coach Driver", 10.5f}, {"Minibus Driver", 9.5f}},
       {{"Coach Driver", 1}},
       60},
      // The coach drives its two laps before the first elimination and is safe from then on;
      // the eliminations go on among the others until the player alone is left.
      {"a finisher is safe",
       {{"Player Bus Driver", 8}, {"Coach Driver", 30}, {"Minibus Driver", 7}, {"Double Decker Driver", 6}},
       {{"Coach Driver", 1}, {"Player Bus Driver", 2}},
       60},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FreshScene();
    race.Build(scene(), static_cast<int>(c.speeds.size()), RaceType::Elimination, 1);
    race.manager->totalLaps = 2;
    RunFrames(1);
    race.AddDrivers(scene(), c.speeds);
    ASSERT_TRUE(runner().RunUntil([&] { return race.manager->raceStarted; }, 20));
    const double start = FirstTime("raceStart");
    RunSeconds(c.decidedAt + 1);

    const std::vector<Json> finishes = Events("finish");
    ASSERT_EQ(finishes.size(), c.finishes.size());
    for (size_t k = 0; k < finishes.size(); ++k) {
      EXPECT_EQ(finishes[k]["racer"], c.finishes[k].first);
      EXPECT_EQ(finishes[k]["rank"], c.finishes[k].second);
    }
    // The last finish comes with the elimination that leaves a single racer still running.
    EXPECT_NEAR(finishes.back()["t"].get<double>() - start, c.decidedAt, 0.05);
    std::vector<int> ranks;
    for (const Statistics* racer : race.Racers(scene())) {
      EXPECT_TRUE(racer->finishedRace || racer->knockedOut) << racer->racerDetails.racerName;
      // Each racer ends in exactly one of the two ways.
      EXPECT_FALSE(racer->finishedRace && racer->knockedOut) << racer->racerDetails.racerName;
      ranks.push_back(racer->rank);
    }
    // Once sorted, the positions must read 1 to n, so none is missing or given twice.
    std::sort(ranks.begin(), ranks.end());
    for (size_t k = 0; k < ranks.size(); ++k) EXPECT_EQ(ranks[k], static_cast<int>(k) + 1);
  }
}

TEST_F(RaceFlowTest, TimeTrialRollsUpWithoutCountdownAndStartsOnceAtTheLine) {
  struct Case {
    bool autoDrive;
    bool aiAtTheWheelBeforeTheLine;
  };
  for (const Case c : {Case{true, true}, Case{false, false}}) {
    SCOPED_TRACE(c.autoDrive);
    FreshScene();
    // Four racers are asked for, but a time trial spawns the player alone. The single grid place
    // is 30 units before the line.
    race.Build(scene(), 4, RaceType::TimeTrial, 1, {-30});
    race.manager->timeTrialAutoDrive = c.autoDrive;
    RunFrames(2);
    Statistics* player = race.Player(scene());
    ASSERT_NE(player, nullptr);
    ASSERT_EQ(race.Racers(scene()).size(), 1u);
    EXPECT_NE(player->GetComponent<TimeTrialConfig>(), nullptr);
    EXPECT_EQ(race.manager->_raceState, RaceState::Racing);
    EXPECT_TRUE(race.cameras->playerCamera->enabled());
    // With auto-drive the AI holds the wheel up to the line, so the player's own control must be
    // off until then.
    EXPECT_EQ(player->GetComponent<PlayerControl>()->enabled(), !c.aiAtTheWheelBeforeTheLine);

    race.AddDrivers(scene(), {{player->racerDetails.racerName, 20}}, {-30});
    auto* driver = player->GetComponent<race_test::RouteDriver>();
    // The race starts only at the line, so a driver that waited for the start would never reach
    // it.
    driver->driveBeforeStart = true;
    // At speed 20 this covers 20 of the 30 units, so the line is still ahead.
    RunSeconds(1);
    EXPECT_FALSE(race.manager->raceStarted);
    EXPECT_EQ(player->lapTimeCounter, 0.0f);
    EXPECT_TRUE(Events("countdown").empty());

    RunSeconds(0.6);  // crosses the line at 1.5 s
    EXPECT_TRUE(race.manager->raceStarted);
    EXPECT_EQ(race.countdown->text, "GO!");
    EXPECT_TRUE(player->GetComponent<PlayerControl>()->enabled());
    // A second crossing within the second that "GO!" shows starts nothing again.
    player->GetComponent<TimeTrialConfig>()->EnterTrigger(*race.finishLine);
    // "GO!" shows for one second from the crossing; by now about 1.3 s have passed, so the text is
    // cleared and the start component is gone.
    RunSeconds(1.2);
    EXPECT_EQ(player->GetComponent<TimeTrialConfig>(), nullptr);
    EXPECT_EQ(race.countdown->text, "");
    EXPECT_EQ(Events("raceStart").size(), 1u);
    // "GO!" and the empty text, each once, although the line was reported twice.
    EXPECT_EQ(Events("countdown").size(), 2u);
    EXPECT_EQ(player->lap, 1);
    EXPECT_GT(player->lapTimeCounter, 1.0f);
  }
}

TEST_F(RaceFlowTest, LapKnockoutDropsTheLastWhenTheSecondToLastCompletesALap) {
  race.Build(scene(), 3, RaceType::LapKnockout, 1);
  RunFrames(1);
  // Three racers need two knockouts, one per lap, and the manager sets the lap count to match.
  EXPECT_EQ(race.manager->totalLaps, 2);
  // Including the grid offset, the player ends lap 1 after about 12.8 s, the coach after 14.1 s
  // and the player ends lap 2 after 25.1 s. The last two moments are the knockouts, and the
  // coach's own second lap would come only at 27.4 s.
  race.AddDrivers(scene(), {{"Player Bus Driver", 26}, {"Coach Driver", 24}, {"Minibus Driver", 20}});
  RunSeconds(200);

  // The first lap of whoever is second to last at the time: with three in, the coach; with
  // two left, the leader, whose second lap also ends its race.
  auto lapTime = [&](const std::string& racer, int lap) {
    for (const Json& done : Events("lap")) {
      if (done["racer"] == racer && done["lap"] == lap) return done["t"].get<double>();
    }
    return -1.0;
  };
  const std::vector<Json> outs = Events("knockout");
  ASSERT_EQ(outs.size(), 2u);
  EXPECT_EQ(outs[0]["racer"], "Minibus Driver");
  // Compared without a time tolerance, since the knockout happens in the same frame as the lap
  // that causes it.
  EXPECT_DOUBLE_EQ(outs[0]["t"].get<double>(), lapTime("Coach Driver", 1));
  EXPECT_EQ(outs[1]["racer"], "Coach Driver");
  EXPECT_DOUBLE_EQ(outs[1]["t"].get<double>(), lapTime("Player Bus Driver", 2));
  // The leader's first lap knocked nobody out.
  EXPECT_LT(lapTime("Player Bus Driver", 1), outs[0]["t"].get<double>());
  const std::vector<Json> finishes = Events("finish");
  // The coach goes out at the very moment the player finishes, so it records no finish of its own.
  ASSERT_EQ(finishes.size(), 1u);
  EXPECT_EQ(finishes[0]["racer"], "Player Bus Driver");
  EXPECT_EQ(finishes[0]["rank"], 1);
  EXPECT_TRUE(race.manager->raceCompleted);
}

TEST_F(RaceFlowTest, ACheckpointClockRunningOutTimesTheRacerOut) {
  race.Build(scene(), 2, RaceType::Checkpoints, 1);
  race.AddCheckpoint(scene(), 100, Checkpoint::CheckpointType::TimeCheckpoint, 10);
  // High enough that no racer can finish on laps before its clock runs out.
  race.manager->totalLaps = 20;
  RunFrames(1);
  // The player reaches the checkpoint in time and gains 10 s; the coach crawls and times out.
  race.AddDrivers(scene(), {{"Player Bus Driver", 25}, {"Coach Driver", 2}});
  ASSERT_TRUE(runner().RunUntil([&] { return race.manager->raceStarted; }, 20));
  // The player passes the checkpoint after 112 / 25, about 4.5 s, and is not yet back for a second
  // pass. The coach has moved only 21 units from its grid place.
  RunSeconds(10.5);

  Statistics* coach = race.Racer(scene(), "Coach Driver");
  EXPECT_TRUE(coach->knockedOut);
  const std::vector<Json> outs = Events("knockout");
  ASSERT_EQ(outs.size(), 1u);
  EXPECT_EQ(outs[0]["racer"], "Coach Driver");
  // The title belongs to the player's fail panel, so an opponent's knockout carries none, and the
  // race state stays at racing.
  EXPECT_FALSE(outs[0].contains("title"));
  EXPECT_EQ(race.manager->_raceState, RaceState::Racing);
  const std::vector<Json> checkpoints = Events("checkpoint");
  ASSERT_EQ(checkpoints.size(), 1u);
  EXPECT_EQ(checkpoints[0]["racer"], "Player Bus Driver");
  EXPECT_EQ(checkpoints[0]["kind"], "TimeCheckpoint");
  EXPECT_EQ(race.Player(scene())->checkpoint, 1);

  // Then the player stops, and its own clock runs out.
  race.Player(scene())->GetComponent<race_test::RouteDriver>()->speed = 0;
  // The 10 s gained at the checkpoint are largely used up already, so standing still for this long
  // exhausts the rest.
  RunSeconds(10);
  Statistics* player = race.Player(scene());
  EXPECT_TRUE(player->knockedOut);
  EXPECT_EQ(race.manager->_raceState, RaceState::KnockedOut);
  EXPECT_EQ(race.failTitle->text, "TIMED OUT");
  EXPECT_EQ(race.failReason->text, "You ran out of time.");
}

TEST_F(RaceFlowTest, ADriftRaceWithATimeLimitFinishesWhenTheClockRunsOut) {
  race.Build(scene(), 3, RaceType::Drift, 1);
  race.manager->timeLimit = true;
  race.manager->driftTimeLimit = 20;
  RunFrames(1);
  // Three racers are requested, but a drift race spawns only the player.
  ASSERT_EQ(race.Racers(scene()).size(), 1u);
  // At speed 5 the player covers just 100 units in 20 s, well short of a lap, so only the clock
  // can end the race.
  race.AddDrivers(scene(), {{"Player Bus Driver", 5}});
  ASSERT_TRUE(runner().RunUntil([&] { return race.manager->raceStarted; }, 20));
  const double start = FirstTime("raceStart");
  RunSeconds(25);
  const std::vector<Json> finishes = Events("finish");
  ASSERT_EQ(finishes.size(), 1u);
  EXPECT_NEAR(finishes[0]["t"].get<double>() - start, 20.0, 0.05);
  EXPECT_TRUE(race.manager->raceCompleted);
}

TEST_F(RaceFlowTest, FinalLapAndBestTimeMessagesGoToThePlayerOnly) {
  race.Build(scene(), 2, RaceType::Circuit, 1);
  race.manager->totalLaps = 3;
  RunFrames(1);
  race.AddDrivers(scene(), {{"Player Bus Driver", 30}, {"Coach Driver", 29}});
  Statistics* player = race.Player(scene());
  // The player's lap count turns to 2 as it completes its first lap, which is the point where its
  // speed is lowered.
  ASSERT_TRUE(runner().RunUntil([&] { return player->lap == 2; }, 40));
  // Slower laps from here on, so the first lap stays the best.
  player->GetComponent<race_test::RouteDriver>()->speed = 20;
  // Two laps at speed 20 take about 32 s, so both racers are done well within this time.
  RunSeconds(120);

  std::vector<std::string> infos;
  for (const Json& info : Events("info")) infos.push_back(info["text"]);
  // The coach also starts a final lap, so a count of one shows that its message was suppressed.
  EXPECT_EQ(std::count(infos.begin(), infos.end(), "Final Lap!"), 1);
  EXPECT_EQ(std::count(infos.begin(), infos.end(), "New best time!"), 1);
  // The stored keys were written once, from the first lap.
  const std::vector<Json> best = Events("bestTime");
  ASSERT_EQ(best.size(), 1u);
  EXPECT_EQ(best[0]["key"], "BestTimeFloatTest");
  // The player starts ahead and is faster over the first lap, so the first lap event recorded is
  // its own.
  const float firstLap = Events("lap")[0]["lapTime"].get<float>();
  EXPECT_NEAR(prefs().GetFloat("BestTimeFloatTest"), firstLap, 1e-3);
  EXPECT_EQ(prefs().GetString("BestTimeTest"), RaceManager::FormatTime(prefs().GetFloat("BestTimeFloatTest")));
  // Both racers finished after lap 3, the lap count going to 4.
  EXPECT_EQ(race.Player(scene())->lap, 4);
  EXPECT_EQ(Events("finish").size(), 2u);
}

TEST_F(RaceFlowTest, LapTimesAreTimesDrivenWhereTheLapClockCountsDown) {
  // The lap clock holds the time left here (below zero in an elimination race); lap, best and
  // stored times are still the time each lap took.
  for (const RaceType type : {RaceType::Elimination, RaceType::Checkpoints}) {
    SCOPED_TRACE(static_cast<int>(type));
    prefs().DeleteAll();
    FreshScene();
    race.Build(scene(), 2, type, 1);
    race.manager->totalLaps = 20;
    // Clocks of 100 s and twenty laps keep anyone from being knocked out or finishing during the
    // 60 s run, so several ordinary laps can be measured.
    race.manager->eliminationTime = 100;
    race.manager->initialCheckpointTime = 100;
    RunFrames(1);
    race.AddDrivers(scene(), {{"Player Bus Driver", 30}, {"Coach Driver", 29}});
    RunSeconds(60);
    Statistics* player = race.Player(scene());
    ASSERT_GE(player->lap, 3);
    // The rectangle's perimeter over the player's speed: 320 / 30, about 10.67 s.
    const float lap = 2 * (100 + 60) / 30.0f;
    std::vector<Json> laps;
    for (const Json& done : Events("lap")) {
      if (done["racer"] == "Player Bus Driver") laps.push_back(done);
    }
    ASSERT_GE(laps.size(), 2u);
    // The second lap is used because it runs from line to line at full speed, while the first
    // begins on the grid.
    EXPECT_NEAR(laps[1]["lapTime"].get<float>(), lap, 0.05f);
    EXPECT_NEAR(player->prevLapCounter, lap, 0.05f);
    EXPECT_EQ(player->prevLapTime, RaceManager::FormatTime(player->prevLapCounter));
    EXPECT_GT(player->bestLapCounter, 0.0f);
    EXPECT_LE(player->bestLapCounter, lap + 0.05f);
    // Several laps have been driven, so the best one must be well under half the total; a reading
    // of the remaining time would not fit.
    EXPECT_LT(player->bestLapCounter * 2, player->totalTimeCounter);
    EXPECT_NEAR(prefs().GetFloat("BestTimeFloatTest"), player->bestLapCounter, 1e-3);
  }
}

TEST_F(RaceFlowTest, TheStoredRacePreferencesReachTheManagerBeforeItSpawns) {
  prefs().SetInt("Laps", 2);
  prefs().SetInt("Opponents", 2);
  Create("DataLoader")->AddComponent<DataLoader>();
  engine::SceneObject* holder = Create("Race");
  // Adding the manager to an inactive object leaves time to set its fields before it comes to
  // life.
  holder->SetActive(false);
  race.Build(scene(), 4, RaceType::Circuit, 1);
  // The assertions concern this manager, not the one that the scene builder created.
  RaceManager* manager = holder->AddComponent<RaceManager>();
  manager->loadRacePreferences = true;
  holder->SetActive(true);
  // Checked without running a frame, so the preferences must arrive on activation. Two opponents
  // plus the player make three racers.
  EXPECT_EQ(manager->totalLaps, 2);
  EXPECT_EQ(manager->totalRacers, 3);
}

TEST_F(RaceFlowTest, ASceneWithoutOptionalManagersStillRunsARace) {
  race.circuit = race_test::MakeCircuit(scene(), race_test::Rectangle());
  engine::SceneObject* grid = race_test::MakeGrid(scene(), 2);
  auto* manager = Create("RaceManager")->AddComponent<RaceManager>();
  // Only the circuit, the grid and the racer templates are supplied; there is no HUD, camera,
  // sound, input or rank manager.
  manager->spawnpointContainer = grid;
  manager->pathContainer = &race.circuit->object();
  manager->_raceType = RaceType::Elimination;
  manager->playerCar = race_test::RacerTemplate("Player Bus", true);
  manager->opponentCars = {race_test::RacerTemplate("Coach", false)};
  RunSeconds(20);
  EXPECT_TRUE(manager->raceStarted);
  manager->PauseRace();
  RunFrames(3);
  manager->PauseRace();
  // About 9 s of racing came before the pause, so these 30 s carry the race past the first
  // elimination at 30 s, again without any panel to show it.
  RunSeconds(30);
  manager->RespawnRacer(&race.Racers(scene())[0]->object(), grid, 3);
  // No rewards were set up, so even the winning position has to cope with an empty table.
  manager->CalculateRaceRewards(1);
  RunSeconds(5);
  // The countdown is recorded in full even though there is no text on screen to display it.
  EXPECT_EQ(Events("countdown").size(), 5u);
}

}  // namespace
