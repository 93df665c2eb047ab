/*
 * Turns the stored race choices into settings on the race manager. Each key is read on its own, so
 * a missing one leaves the manager's existing value in place. Difficulty and race type are stored
 * as text and matched exactly against two tables; text found in neither changes nothing. The race
 * manager and the preferences store must both exist before loading, or nothing is copied.
 */
#include "race/DataLoader.h"

#include <climits>
#include <optional>
#include <string_view>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/prefs/Prefs.h"
#include "race/RaceManager.h"

namespace {

using RaceType = RaceManager::RaceType;
using AiDifficulty = OpponentControl::AiDifficulty;

struct StoredRaceType {
  std::string_view text;
  RaceType type;
  const char* logName;  // nullptr: loaded without a log line
};

// The mode screen stores the two-word names, the race-type names are one word; both load.
constexpr StoredRaceType kRaceTypes[] = {
    {"Circuit", RaceType::Circuit, nullptr},
    {"LapKnockout", RaceType::LapKnockout, "LapKnockout"},   {"Lap Knockout", RaceType::LapKnockout, "LapKnockout"},
    {"TimeTrial", RaceType::TimeTrial, "TimeTrial"},         {"Time Trial", RaceType::TimeTrial, "TimeTrial"},
    {"SpeedTrap", RaceType::SpeedTrap, "SpeedTrap"},         {"Speed Trap", RaceType::SpeedTrap, "SpeedTrap"},
    {"Checkpoints", RaceType::Checkpoints, "Checkpoints"},   {"Elimination", RaceType::Elimination, "Elimination"},
    {"Drift", RaceType::Drift, "Drift"},
};

// Pairs the stored text with the difficulty it selects and the spelling used in the log line.
struct StoredDifficulty {
  std::string_view text;
  AiDifficulty difficulty;
  const char* logName;
};

// Custom has no entry, so it can't be chosen through the stored key.
constexpr StoredDifficulty kDifficulties[] = {
    {"Easy", AiDifficulty::Easy, "Easy"}, {"Medium", AiDifficulty::Meduim, "Meduim"}, {"Hard", AiDifficulty::Hard, "Hard"}};

}  // namespace

void DataLoader::Describe(engine::TypeBuilder<DataLoader>& type) {
  type.Field("ResourceFolder", &DataLoader::ResourceFolder);
  type.Method("LoadRacePreferences", &DataLoader::LoadRacePreferences);
}

void DataLoader::LoadRacePreferences() {
  RaceManager* race = RaceManager::instance.get();
  const engine::Prefs* prefs = engine::Prefs::Current();
  if (!race || !prefs) return;

  if (prefs->HasKey("PlayerVehicle")) {
    // The stored name is outside input: a name that is not a resource finds no template.
    const std::string name = ResourceFolder + prefs->GetString("PlayerVehicle");
    // An unknown name clears playerCar rather than keeping the vehicle set before; only a missing
    // key leaves it alone.
    race->playerCar = engine::Resources::Current().TemplateExists(name) ? engine::Template::Load(name) : nullptr;
  }
  if (prefs->HasKey("PlayerName")) {
    const std::string name = prefs->GetString("PlayerName");
    // An empty stored name keeps the manager's current player name.
    if (!name.empty()) {
      engine::Log::Info("Loading Player Name : " + name);
      race->playerName = name;
    }
  }
  if (prefs->HasKey("Laps")) race->totalLaps = prefs->GetInt("Laps");
  if (prefs->HasKey("Opponents")) {
    // The player counts as a racer, so 5 opponents give 6 racers. The sum is done in long long
    // because adding 1 to INT_MAX would overflow an int; the result is then capped at INT_MAX.
    const long long racers = static_cast<long long>(prefs->GetInt("Opponents")) + 1;
    race->totalRacers = racers > INT_MAX ? INT_MAX : static_cast<int>(racers);
  }
  if (prefs->HasKey("AiDifficulty")) {
    const std::string text = prefs->GetString("AiDifficulty");
    // The texts differ from one another, so at most one entry matches even though the loop runs
    // on.
    for (const StoredDifficulty& d : kDifficulties) {
      if (text != d.text) continue;
      engine::Log::Info(std::string("Loading AI Difficulty : ") + d.logName);
      race->aiDifficulty = d.difficulty;
    }
  }
  if (prefs->HasKey("RaceType")) {
    const std::string text = prefs->GetString("RaceType");
    // Empty text matches no entry below, so the manager's race type stays as it was.
    if (text.empty()) engine::Log::Info("Race type was not loaded");
    for (const StoredRaceType& r : kRaceTypes) {
      if (text != r.text) continue;
      race->_raceType = r.type;
      if (r.logName) engine::Log::Info(std::string("Loading Race Type : ") + r.logName);
    }
  }
}
