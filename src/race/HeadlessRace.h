#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/EventLog.h"
#include "engine/core/Ref.h"
#include "race/RaceManager.h"

namespace engine {
class Engine;
class Scene;
}  // namespace engine
class Statistics;

// A whole race in the race scene without a window: the settings go into the preferences store
// as the menus would leave them, every racer (the player's bus too) is driven by the AI, and
// frames of one physics step run until the race has ended by the rules of its type.
class HeadlessRace {
 public:
  struct Settings {
    RaceManager::RaceType type = RaceManager::RaceType::Circuit;
    int laps = 3;
    int opponents = 5;
    std::string difficulty;  // "Easy", "Medium", "Hard", or "" for the scene's own
    std::string vehicle = "CityBus";
    std::string scene = "GamePlay 1";
    double raceTimeCap = 30 * 60;  // seconds of race time
  };

  struct RacerResult {
    int rank = 0;
    std::string name;
    std::string vehicle;
    bool player = false;
    bool finished = false;
    bool knockedOut = false;
    int laps = 0;           // the lap counter: past the last lap once finished
    int lapsCompleted = 0;  // laps driven to the line
    float totalTime = 0;
    float bestLap = 0;
    int respawns = 0;
    float driftPoints = 0;
    float speedRecord = 0;
  };

  enum class Outcome { Ended, TimedOut, NeverStarted, NoRacers };

  // Needs an engine with a preferences store; writes the race preferences into that store.
  HeadlessRace(engine::Engine& engine, Settings settings);

  // Loads the scene (throws LevelDataError for broken level data) and runs the race.
  // `onFrame` sees each frame's new events and the race time (negative before the start).
  Outcome Run(const std::function<void(const std::vector<nlohmann::json>& newEvents, double raceTime)>& onFrame = {});

  // The racers in race order (by rank), as they stand now.
  std::vector<RacerResult> Results() const;
  std::vector<Statistics*> Racers() const;
  // The racers still racing by the rules: neither finished nor out.
  std::vector<std::string> StillRacing() const;
  // The laps of this race: the ones the race manager set (a lap knockout has one fewer than
  // its racers), or the asked laps a time trial runs.
  int LapsRaced() const;
  // The header and racers of `omnibus race --json`.
  nlohmann::json ResultsJson(uint64_t seed, double wallSeconds) const;
  const engine::EventLog& events() const { return events_; }
  double simulatedSeconds() const;
  const Settings& settings() const { return settings_; }

  static constexpr float kFrameTime = 0.02f;  // one physics step a frame: the fastest exact run
  static std::optional<RaceManager::RaceType> TypeNamed(const std::string& name);
  static std::string NameOf(RaceManager::RaceType type);

 private:
  bool Over() const;
  engine::Engine& engine_;
  Settings settings_;
  engine::EventLog events_;
  std::vector<engine::Ref<Statistics>> spawned_;  // the racers on the grid, found once
};
