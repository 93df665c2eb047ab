#pragma once

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Random.h"
#include "race/HeadlessRace.h"
#include "race/Statistics.h"
#include "support/GameTest.h"

namespace race_matrix {

using RaceType = RaceManager::RaceType;

struct Tally {
  int racers = 0, done = 0, laps = 0, respawns = 0;
  std::vector<float> bestLaps;
};

// One whole AI race in the shipped race scene, checked against the rules of its type.
inline void RunAndCheck(testing_support::GameTest& test, engine::Engine& engine, RaceType type, int opponents, int laps,
                        uint64_t seed, Tally& tally) {
  SCOPED_TRACE(HeadlessRace::NameOf(type) + " seed " + std::to_string(seed));
  (void)test;
  engine::Random::Global().Seed(seed);
  HeadlessRace::Settings settings;
  settings.type = type;
  settings.laps = laps;
  settings.opponents = opponents;
  HeadlessRace race(engine, settings);
  bool finite = true;
  const auto outcome = race.Run([&](const std::vector<nlohmann::json>&, double) {
    for (const Statistics* s : race.Racers()) {
      const engine::Vec3 p = s->transform().position();
      finite = finite && std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
    }
  });
  ASSERT_EQ(outcome, HeadlessRace::Outcome::Ended) << "still racing after the cap";
  EXPECT_TRUE(finite) << "a racer's position went NaN";
  const auto results = race.Results();
  int lapsDriven = 0, respawns = 0;
  for (const auto& r : results) {
    const bool done = r.finished || r.knockedOut;
    // The elimination winner and the time-trial driver are the ones a race ends with still racing.
    const bool exempt = (type == RaceType::Elimination && r.rank == 1) || type == RaceType::TimeTrial;
    if (!r.player && !exempt) {
      EXPECT_TRUE(done) << r.name << " neither finished nor was knocked out";
    }
    tally.racers += 1;
    tally.done += done || exempt;
    lapsDriven += std::max(r.laps - 1, 0);
    respawns += r.respawns;
    if (r.bestLap > 0) tally.bestLaps.push_back(r.bestLap);
  }
  tally.laps += lapsDriven;
  tally.respawns += respawns;
  EXPECT_LE(respawns, std::max(lapsDriven, 1)) << "more than one respawn a lap on average";
}

inline int RacersAllowed(RaceType type, int wanted) {
  return type == RaceType::TimeTrial || type == RaceType::Drift ? 1 : wanted;
}

inline void PrintSummary(const char* title, const Tally& t) {
  float lo = 0, hi = 0;
  if (!t.bestLaps.empty()) {
    lo = *std::min_element(t.bestLaps.begin(), t.bestLaps.end());
    hi = *std::max_element(t.bestLaps.begin(), t.bestLaps.end());
  }
  std::printf("%s: %d racers, %.0f%% finished or out by the rules, %.2f respawns per lap, best laps %.1f to %.1f s\n",
              title, t.racers, t.racers ? 100.0 * t.done / t.racers : 0.0, t.laps ? double(t.respawns) / t.laps : 0.0,
              lo, hi);
}

}  // namespace race_matrix
