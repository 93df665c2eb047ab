// Drift races in the shipped race scene, the AI at the wheel of the player's bus: it slides
// through the bends, the slides score, and the score earns a medal.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "ai/OpponentControl.h"
#include "effects/Skidmark.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/render/Mesh.h"
#include "race/HeadlessRace.h"
#include "race/RaceManager.h"
#include "race/Statistics.h"
#include "support/GameTest.h"
#include "vehicles/DriftPointController.h"

namespace {

using RaceType = RaceManager::RaceType;

class DriftRaceTest : public testing_support::GameTest {};

TEST_F(DriftRaceTest, TheAiDriverScoresInEveryRaceAndMostRacesEarnAMedal) {
  int medals = 0;
  const int seeds = 4;
  for (int seed = 1; seed <= seeds; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    engine::Random::Global().Seed(static_cast<uint64_t>(seed));
    HeadlessRace::Settings settings;
    settings.type = RaceType::Drift;
    settings.laps = 1;
    HeadlessRace race(engine(), settings);
    ASSERT_EQ(race.Run(), HeadlessRace::Outcome::Ended);
    const std::vector<HeadlessRace::RacerResult> results = race.Results();
    ASSERT_EQ(results.size(), 1u);
    const HeadlessRace::RacerResult& player = results.front();
    EXPECT_GT(player.driftPoints, 0);
    medals += player.rank >= 1 && player.rank <= 3;

    // What the total is made of: every banked drift said "+ score" on its way in.
    long banked = 0;
    int failed = 0;
    for (const nlohmann::json& e : race.events().Events()) {
      if (e.value("event", "") != "drift") continue;
      const std::string text = e.value("text", "");
      if (text == "Drift Failed!") {
        ++failed;
        continue;
      }
      ASSERT_EQ(text.rfind("+ ", 0), 0u) << text;
      EXPECT_GT(e["total"].get<double>(), static_cast<double>(banked)) << "each banked drift adds to the total";
      banked = static_cast<long>(e["total"].get<double>());
    }
    const auto* scorer = race.Racers().front()->GetComponent<DriftPointController>();
    ASSERT_NE(scorer, nullptr);
    EXPECT_EQ(scorer->totalDriftPoints, static_cast<float>(banked));
    EXPECT_GT(scorer->longestDrift, 0);
    EXPECT_GE(scorer->bestDrift, scorer->longestDrift * DriftPointController::kPointsPerSecond - 1);

    // The slides left marks on the road.
    const Skidmark* marks = engine().scene().FindComponent<Skidmark>();
    ASSERT_NE(marks, nullptr);
    EXPECT_GT(marks->markIndex, 100);
  }
  EXPECT_GE(medals, seeds - 1) << "at least bronze in most races";
}

// How the AI drives a lap decides its score: a driver that never pulls the handbrake earns
// nothing, one that lets go as soon as its nose points into the bend earns some, and one that
// holds the slide until the bend straightens out earns the most.
TEST_F(DriftRaceTest, HoldingTheSlideThroughTheBendScoresMost) {
  struct Driver {
    const char* style;
    float handbrake, exitAngle;
    float points = 0;
  };
  std::vector<Driver> drivers = {{"never drifts", 0, 4}, {"lets go early", 1, 12}, {"holds the slide", 1, 4}};
  for (Driver& driver : drivers) {
    SCOPED_TRACE(driver.style);
    engine::Random::Global().Seed(3);
    HeadlessRace::Settings settings;
    settings.type = RaceType::Drift;
    settings.laps = 1;
    HeadlessRace race(engine(), settings);
    bool set = false;
    ASSERT_EQ(race.Run([&](const std::vector<nlohmann::json>&, double) {
      if (set || race.Racers().empty()) return;
      auto* ai = race.Racers().front()->GetComponent<OpponentControl>();
      if (!ai) return;
      ai->driftHandbrake = driver.handbrake;
      ai->driftExitAngle = driver.exitAngle;
      set = true;
    }), HeadlessRace::Outcome::Ended);
    ASSERT_TRUE(set);
    driver.points = race.Results().front().driftPoints;
  }
  EXPECT_EQ(drivers[0].points, 0);
  EXPECT_GT(drivers[1].points, 0);
  EXPECT_GT(drivers[2].points, drivers[1].points * 1.2f);
}

TEST_F(DriftRaceTest, SkidMarksStayWithinTheirRingAndTheOldestWearAway) {
  engine::Random::Global().Seed(5);
  HeadlessRace::Settings settings;
  settings.type = RaceType::Drift;
  settings.laps = 2;
  HeadlessRace race(engine(), settings);
  long laid = 0;
  int at = 0;
  size_t vertices = 0;
  ASSERT_EQ(race.Run([&](const std::vector<nlohmann::json>&, double) {
    const Skidmark* marks = engine().scene().FindComponent<Skidmark>();
    if (!marks) return;
    laid += (marks->markIndex - at + Skidmark::MAX_MARKS) % Skidmark::MAX_MARKS;
    at = marks->markIndex;
    vertices = std::max(vertices, marks->marksMesh ? marks->marksMesh->vertexCount() : 0);
  }), HeadlessRace::Outcome::Ended);
  const Skidmark* marks = engine().scene().FindComponent<Skidmark>();
  ASSERT_NE(marks, nullptr);
  EXPECT_GT(laid, Skidmark::MAX_MARKS) << "two laps of drifting go round the ring";
  EXPECT_EQ(marks->skidmarks.size(), static_cast<size_t>(Skidmark::MAX_MARKS));
  EXPECT_EQ(vertices, static_cast<size_t>(4 * Skidmark::MAX_MARKS)) << "the mesh never grows";
  EXPECT_EQ(marks->marksMesh->triangleCount(), static_cast<size_t>(2 * Skidmark::MAX_MARKS));
  // The section reused next is worn away, the newest are as laid.
  EXPECT_EQ(marks->Opacity(marks->markIndex), 0.0f);
  int fresh = 0;
  for (int back = 1; back <= 50; ++back) {
    fresh += marks->Opacity((marks->markIndex - back + Skidmark::MAX_MARKS) % Skidmark::MAX_MARKS) > 0.45f;
  }
  // How many depends on how hard the bus was still sliding as it crossed the line.
  EXPECT_GT(fresh, 10) << "the newest sections hold dark marks";
  std::printf("%ld sections laid in two laps\n", laid);
}

}  // namespace
