#pragma once

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Random.h"
#include "race/HeadlessRace.h"
#include "race/RankManager.h"
#include "race/Statistics.h"
#include "support/GameTest.h"

namespace race_matrix {

using RaceType = RaceManager::RaceType;
using Json = nlohmann::json;

struct Tally {
  int races = 0, racers = 0, done = 0, laps = 0, respawns = 0, tables = 0, finishers = 0, paid = 0;
  std::vector<float> bestLaps;
};

inline bool RanksByProgress(RaceType type) { return type != RaceType::SpeedTrap && type != RaceType::Drift; }

// A table of positions as a player would read it: every racer once, positions 1 to N once each.
inline void CheckTable(const std::vector<HeadlessRace::RacerResult>& table, RaceType type, const std::string& when) {
  std::vector<int> ranks;
  for (const auto& r : table) ranks.push_back(r.rank);
  std::sort(ranks.begin(), ranks.end());
  if (type == RaceType::Drift) {
    // One racer, whose position is its medal class.
    for (int rank : ranks) EXPECT_TRUE(rank >= 1 && rank <= 4) << when << ": medal class " << rank;
    return;
  }
  for (size_t k = 0; k < ranks.size(); ++k) {
    EXPECT_EQ(ranks[k], static_cast<int>(k) + 1) << when << ": positions are not 1 to " << ranks.size();
  }
  // The HUD's standings and results read the rank manager's list: one entry per racer.
  if (const RankManager* ranking = RankManager::instance.get()) {
    std::set<const engine::SceneObject*> listed;
    for (const auto& entry : ranking->racerRanks) {
      if (!entry.racer) continue;
      EXPECT_TRUE(listed.insert(entry.racer.get()).second) << when << ": a racer listed twice";
    }
    EXPECT_EQ(listed.size(), table.size()) << when;
  }
}

// One whole AI race in the shipped race scene, checked against the rules of its type and what
// a player must be able to trust in its results.
inline void RunAndCheck(engine::Engine& engine, RaceType type, int opponents, int laps, uint64_t seed, Tally& tally) {
  SCOPED_TRACE(HeadlessRace::NameOf(type) + ", " + std::to_string(opponents + 1) + " racers, seed " +
               std::to_string(seed));
  engine::Random::Global().Seed(seed);
  HeadlessRace::Settings settings;
  settings.type = type;
  settings.laps = laps;
  settings.opponents = opponents;
  HeadlessRace race(engine, settings);
  bool finite = true;
  double nextTable = 10;
  const auto outcome = race.Run([&](const std::vector<Json>&, double raceTime) {
    for (const Statistics* s : race.Racers()) {
      const engine::Vec3 p = s->transform().position();
      finite = finite && std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
    }
    // The standings as `omnibus race` prints them, every 10 s of race time.
    if (raceTime >= nextTable) {
      CheckTable(race.Results(), type, "standings at " + std::to_string(static_cast<int>(nextTable)) + " s");
      nextTable += 10;
      ++tally.tables;
    }
  });
  ASSERT_EQ(outcome, HeadlessRace::Outcome::Ended) << "still racing after the cap";
  EXPECT_TRUE(finite) << "a racer's position went NaN";
  const auto results = race.Results();
  CheckTable(results, type, "results");
  ++tally.tables;
  ++tally.races;

  std::map<std::string, const HeadlessRace::RacerResult*> byName;
  for (const auto& r : results) byName[r.name] = &r;
  std::vector<Json> finishes, laps_, rewards, settled;
  for (const Json& event : race.events().Events()) {
    const std::string kind = event.value("event", "");
    if (kind == "finish") finishes.push_back(event);
    if (kind == "lap") laps_.push_back(event);
    if (kind == "reward") rewards.push_back(event);
    if (kind == "result") settled.push_back(event);
  }

  // Every racer ends by the rules; only a time trial's driver laps on.
  int lapsDriven = 0, respawns = 0;
  for (const auto& r : results) {
    const bool done = r.finished || r.knockedOut;
    if (type != RaceType::TimeTrial) {
      EXPECT_TRUE(done) << r.name << " neither finished nor was knocked out";
    }
    EXPECT_FALSE(r.finished && r.knockedOut && type != RaceType::TimeTrial) << r.name << " both finished and out";
    tally.racers += 1;
    tally.done += done || type == RaceType::TimeTrial;
    tally.finishers += r.finished;
    lapsDriven += r.lapsCompleted;
    respawns += r.respawns;
    if (r.bestLap > 0) tally.bestLaps.push_back(r.bestLap);
  }
  tally.laps += lapsDriven;
  tally.respawns += respawns;
  EXPECT_LE(respawns, std::max(lapsDriven, 1)) << "more than one respawn a lap on average";

  // Where progress ranks, crossing the line fixes the position: finishers in the order they
  // crossed, ahead of everyone who did not finish.
  if (RanksByProgress(type)) {
    int previous = 0;
    for (const Json& finish : finishes) {
      const auto found = byName.find(finish["racer"].get<std::string>());
      ASSERT_NE(found, byName.end());
      const int rank = found->second->rank;
      EXPECT_GT(rank, previous) << found->first << " is ranked above a racer who finished earlier";
      EXPECT_EQ(finish["rank"], rank) << found->first << ": the finish and the results disagree";
      previous = rank;
    }
    for (const auto& r : results) {
      if (!r.finished) {
        EXPECT_GT(r.rank, static_cast<int>(finishes.size())) << r.name << " is ranked above a finisher";
      }
    }
  }

  // The player is judged and paid once, by the final position.
  const auto player = std::find_if(results.begin(), results.end(), [](const auto& r) { return r.player; });
  ASSERT_NE(player, results.end());
  const RaceManager& manager = *RaceManager::instance;
  if (type != RaceType::TimeTrial) {
    ASSERT_EQ(settled.size(), 1u) << "the player's result was settled " << settled.size() << " times";
    EXPECT_EQ(settled[0]["rank"], player->rank) << "the settled position is not the final one";
    EXPECT_TRUE(manager.resultFinal);
    EXPECT_EQ(manager.finalRank, player->rank);
  }
  EXPECT_LE(rewards.size(), 1u) << "paid more than once";
  const bool rewarded = player->finished && !player->knockedOut && player->rank >= 1 &&
                        player->rank <= static_cast<int>(manager.raceRewards.size());
  if (type != RaceType::TimeTrial && rewarded) {
    ASSERT_EQ(rewards.size(), 1u);
    EXPECT_EQ(rewards[0]["currency"], manager.raceRewards[static_cast<size_t>(player->rank - 1)].currency)
        << "paid for another position than the final " << player->rank;
    ++tally.paid;
  }
  if (!rewarded) {
    EXPECT_TRUE(rewards.empty()) << "paid for position " << player->rank;
  }

  // Times are times driven: never negative, never the time left on a clock.
  std::map<std::string, double> lapSums;
  for (const Json& lap : laps_) {
    EXPECT_GT(lap["lapTime"].get<double>(), 0) << lap.dump();
    lapSums[lap["racer"].get<std::string>()] += lap["lapTime"].get<double>();
  }
  for (const Json& finish : finishes) {
    EXPECT_GE(finish["totalTime"].get<double>(), 0) << finish.dump();
    EXPECT_GE(finish["bestLap"].get<double>(), 0) << finish.dump();
  }
  for (const auto& r : results) {
    EXPECT_GE(r.totalTime, 0) << r.name;
    EXPECT_GE(r.bestLap, 0) << r.name;
    // The lap and race clocks add single-precision frame times apart, so they drift apart by a
    // few hundredths over minutes; the time left on a clock would be tens of seconds off.
    const double slack = 0.05 + 0.001 * r.totalTime;
    EXPECT_LE(r.bestLap * static_cast<float>(r.lapsCompleted), r.totalTime + slack) << r.name << ": best lap "
                                                                                     << r.bestLap;
    EXPECT_LE(lapSums[r.name], r.totalTime + slack) << r.name << ": laps longer than the race";
  }

  // The header's laps are the laps raced: what every finisher by laps drove.
  const Json json = race.ResultsJson(seed, 0);
  const int header = json["laps"].get<int>();
  if (type == RaceType::LapKnockout) {
    EXPECT_EQ(header, static_cast<int>(results.size()) - 1);
  }
  if (type != RaceType::LapKnockout && type != RaceType::TimeTrial) {
    EXPECT_EQ(header, laps);
  }
  for (const Json& r : json["racers"]) {
    EXPECT_EQ(r["lapsCompleted"].get<int>(), std::max(r["laps"].get<int>() - 1, 0)) << r.dump();
    EXPECT_LE(r["lapsCompleted"].get<int>(), header) << r.dump();
    // An elimination survivor and a drift race on the clock may end before the last lap.
    const bool byLaps = type != RaceType::Elimination && type != RaceType::Drift;
    if (r["finished"].get<bool>() && byLaps) {
      EXPECT_EQ(r["lapsCompleted"].get<int>(), header) << r.dump();
    }
    if (type == RaceType::TimeTrial) {
      EXPECT_EQ(r["lapsCompleted"].get<int>(), header) << r.dump();
    }
  }
}

inline int RacersAllowed(RaceType type, int wanted) {
  return type == RaceType::TimeTrial || type == RaceType::Drift ? 1 : wanted;
}

inline void PrintSummary(const std::string& title, const Tally& t) {
  float lo = 0, hi = 0;
  if (!t.bestLaps.empty()) {
    lo = *std::min_element(t.bestLaps.begin(), t.bestLaps.end());
    hi = *std::max_element(t.bestLaps.begin(), t.bestLaps.end());
  }
  std::printf(
      "%s: %d races, %d racers, %.0f%% finished or out by the rules, %d finishers, %d tables checked, %d payouts, "
      "%.2f respawns per lap, best laps %.1f to %.1f s\n",
      title.c_str(), t.races, t.racers, t.racers ? 100.0 * t.done / t.racers : 0.0, t.finishers, t.tables, t.paid,
      t.laps ? double(t.respawns) / t.laps : 0.0, lo, hi);
}

}  // namespace race_matrix
