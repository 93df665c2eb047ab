#pragma once

#include <optional>
#include <string>

#include "race/RaceManager.h"

namespace engine {
class Prefs;
class Resources;
}  // namespace engine

namespace app {

class Options;

// The race a command line asks for: --type, --laps, --opponents, --difficulty and --vehicle,
// each only when given. `omnibus race` fills the rest with its defaults; `omnibus play` stores
// what was given where the menus would, and leaves the player's other choices alone.
struct RaceChoice {
  std::optional<RaceManager::RaceType> type;
  std::optional<int> laps;
  std::optional<int> opponents;
  std::optional<std::string> difficulty;  // "Easy", "Medium" or "Hard"
  std::optional<std::string> vehicle;     // a template in resources/PlayerVehicles

  // Returns the usage problem with the values, or nothing when they are all valid.
  static std::optional<std::string> Read(const Options& options, RaceChoice& out);
  // A problem when the chosen bus is not among the player's vehicles.
  std::optional<std::string> CheckVehicle(const engine::Resources& resources) const;
  // The chosen bus's template loaded and checked whole: the problem with it, naming its file.
  std::optional<std::string> LoadVehicle(engine::Resources& resources) const;
  // Writes the given choices under the keys the race scene reads at its start.
  void Store(engine::Prefs& prefs) const;
};

}  // namespace app
