// Whole races of every race type, headless, with scripted drivers: each ends by its own rules,
// its event log tells the story, and the same seed tells the same story.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "GameComponents.h"
#include "engine/core/Engine.h"
#include "engine/core/EventLog.h"
#include "engine/core/HeadlessRunner.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/prefs/Prefs.h"
#include "race/RaceFlowScene.h"
#include "vehicles/Car_Controller.h"

namespace {

using RaceType = RaceManager::RaceType;
using RaceState = RaceManager::RaceState;
using Json = nlohmann::json;

struct Outcome {
  std::vector<std::string> lines;
  std::vector<Json> events;
  RaceState state = RaceState::StartingGrid;
};

// One race from an empty engine: the track, the managers, `racers` on a randomized grid with
// seeded speeds, run until the player's race is over and 5 s more (or `seconds` at most).
Outcome RunRace(RaceType type, uint64_t seed, double seconds = 240) {
  engine::Log::SetConsoleEnabled(false);
  RegisterGameComponents();
  engine::Random::Global().Seed(seed);
  std::unique_ptr<engine::Prefs> prefs = engine::Prefs::OpenInMemory();
  engine::Prefs::SetCurrent(prefs.get());
  engine::EventLog log;
  engine::ScopedEventLog current(log);
  Outcome outcome;
  {
    engine::Engine game(OMNIBUS_TEST_ASSETS);
    game.NewScene("Test");
    engine::HeadlessRunner runner(game, 0.02f);
    engine::Scene& scene = game.scene();

    race_test::RaceScene race;
    race.Build(scene, 4, type, 1);
    race.manager->_playerSpawnPosition = RaceManager::PlayerSpawnPosition::Randomized;
    race.manager->totalLaps = 2;
    race.manager->raceRewards = {{1000, "", ""}, {500, "", ""}, {250, "", ""}};
    race.manager->timeLimit = true;
    race.manager->driftTimeLimit = 30;
    race.AddCheckpoint(scene, 100, type == RaceType::SpeedTrap ? Checkpoint::CheckpointType::Speedtrap
                                                                : Checkpoint::CheckpointType::TimeCheckpoint);
    race.AddCheckpoint(scene, 200, type == RaceType::SpeedTrap ? Checkpoint::CheckpointType::Speedtrap
                                                                : Checkpoint::CheckpointType::TimeCheckpoint);
    // Races that end by the clock get more laps than the clock allows.
    if (type == RaceType::Elimination || type == RaceType::Drift) race.manager->totalLaps = 20;
    runner.RunFrames(1);

    std::vector<std::pair<std::string, float>> speeds;
    for (Statistics* racer : race.Racers(scene)) {
      speeds.emplace_back(racer->racerDetails.racerName, engine::Random::Global().Range(18.0f, 26.0f));
    }
    race.AddDrivers(scene, speeds);
    for (Statistics* racer : race.Racers(scene)) {
      auto* driver = racer->GetComponent<race_test::RouteDriver>();
      driver->driveBeforeStart = type == RaceType::TimeTrial;
      // Speed traps read the vehicle's speedometer: whole miles per hour.
      auto* car = racer->object().AddComponent<Car_Controller>();
      car->SetEnabled(false);
      car->currentSpeed = std::round(driver->speed * 2.237f);
    }

    const RaceManager* manager = race.manager;
    auto over = [&] {
      return manager->raceCompleted || manager->_raceState == RaceState::KnockedOut;
    };
    if (runner.RunUntil(over, seconds)) runner.RunSeconds(5);
    outcome.state = manager->_raceState;
  }
  engine::Prefs::SetCurrent(nullptr);
  outcome.lines = log.Lines();
  outcome.events = log.Events();
  return outcome;
}

std::vector<Json> Of(const Outcome& outcome, const std::string& kind) {
  std::vector<Json> found;
  for (const Json& event : outcome.events) {
    if (event["event"] == kind) found.push_back(event);
  }
  return found;
}

const char* Name(RaceType type) {
  const char* names[] = {"Circuit", "LapKnockout", "TimeTrial", "SpeedTrap", "Checkpoints", "Elimination", "Drift"};
  return names[static_cast<int>(type)];
}

TEST(WholeRaceTest, EveryRaceTypeRunsToItsEndAndTheSameSeedGivesTheSameLog) {
  const RaceType endingTypes[] = {RaceType::Circuit,     RaceType::LapKnockout, RaceType::SpeedTrap,
                                  RaceType::Checkpoints, RaceType::Elimination, RaceType::Drift};
  for (RaceType type : endingTypes) {
    SCOPED_TRACE(Name(type));
    const Outcome outcome = RunRace(type, 7);
    ASSERT_FALSE(outcome.events.empty());

    // Every line carries the time and the event, time never goes back.
    double last = 0;
    for (const Json& event : outcome.events) {
      ASSERT_TRUE(event.contains("t") && event.contains("event"));
      EXPECT_GE(event["t"].get<double>(), last);
      last = event["t"];
    }
    std::vector<std::string> countdown;
    for (const Json& shown : Of(outcome, "countdown")) countdown.push_back(shown["text"]);
    EXPECT_EQ(countdown, (std::vector<std::string>{"3", "2", "1", "GO!", ""}));
    ASSERT_EQ(Of(outcome, "raceStart").size(), 1u);

    // The player's race ends: finished (then the results 3 s later) or knocked out.
    const std::vector<Json> knockouts = Of(outcome, "knockout");
    bool playerOut = false;
    for (const Json& out : knockouts) playerOut = playerOut || out.contains("title");
    if (playerOut) {
      EXPECT_EQ(outcome.state, RaceState::KnockedOut);
      EXPECT_TRUE(Of(outcome, "reward").empty());
    } else {
      EXPECT_EQ(outcome.state, RaceState::Complete);
      const std::vector<Json> states = Of(outcome, "state");
      EXPECT_EQ(states.back()["state"], "Complete");
    }

    switch (type) {
      case RaceType::Elimination:
        // One out every 30 s until the player is out or alone.
        if (!playerOut) {
          ASSERT_EQ(knockouts.size(), 3u);
          EXPECT_EQ(Of(outcome, "finish").front()["rank"], 1);
        }
        for (size_t k = 0; k < knockouts.size(); ++k) {
          EXPECT_NEAR(knockouts[k]["t"].get<double>() - Of(outcome, "raceStart")[0]["t"].get<double>(),
                      30.0 * static_cast<double>(k + 1), 0.05);
        }
        break;
      case RaceType::LapKnockout:
        EXPECT_GE(knockouts.size(), 1u);
        EXPECT_TRUE(Of(outcome, "checkpoint").empty());
        break;
      case RaceType::Drift:
        ASSERT_EQ(Of(outcome, "finish").size(), 1u);
        EXPECT_NEAR(Of(outcome, "finish")[0]["t"].get<double>() - Of(outcome, "raceStart")[0]["t"].get<double>(), 30,
                    0.05);
        break;
      case RaceType::SpeedTrap:
      case RaceType::Checkpoints:
        EXPECT_FALSE(Of(outcome, "checkpoint").empty());
        for (const Json& passed : Of(outcome, "checkpoint")) {
          EXPECT_EQ(passed["kind"], type == RaceType::SpeedTrap ? "Speedtrap" : "TimeCheckpoint");
        }
        break;
      default:
        // A circuit race: two laps for everybody who finished, nobody knocked out.
        EXPECT_TRUE(knockouts.empty());
        for (const Json& finish : Of(outcome, "finish")) {
          int laps = 0;
          for (const Json& lap : Of(outcome, "lap")) laps += lap["racer"] == finish["racer"] ? 1 : 0;
          EXPECT_EQ(laps, 2);
        }
        break;
    }

    EXPECT_EQ(RunRace(type, 7).lines, outcome.lines);
  }
}

TEST(WholeRaceTest, ATimeTrialLapsOnWithoutEndingAndKeepsTheBestLap) {
  const Outcome outcome = RunRace(RaceType::TimeTrial, 3, 70);
  EXPECT_EQ(Of(outcome, "countdown").size(), 2u);
  EXPECT_TRUE(Of(outcome, "finish").empty());
  EXPECT_EQ(outcome.state, RaceState::Racing);
  EXPECT_GE(Of(outcome, "lap").size(), 3u);
  ASSERT_GE(Of(outcome, "bestTime").size(), 1u);
  EXPECT_EQ(Of(outcome, "bestTime")[0]["key"], "BestTimeFloatTest");
  EXPECT_EQ(RunRace(RaceType::TimeTrial, 3, 70).lines, outcome.lines);
}

TEST(WholeRaceTest, ASpeedTrapRaceRanksBySummedTrapSpeeds) {
  const Outcome outcome = RunRace(RaceType::SpeedTrap, 11);
  std::map<std::string, double> sums;
  for (const Json& passed : Of(outcome, "checkpoint")) sums[passed["racer"]] += passed["value"].get<double>();
  const std::vector<Json> finishes = Of(outcome, "finish");
  ASSERT_FALSE(finishes.empty());
  // Whoever finished first had the highest sum at the time; with equal laps, the fastest.
  const std::string winner = finishes.front()["racer"];
  for (const auto& [racer, sum] : sums) EXPECT_LE(sum, sums[winner]) << racer;
  EXPECT_EQ(finishes.front()["rank"], 1);
}

}  // namespace
