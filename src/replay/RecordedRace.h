#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "replay/ReplayFile.h"

namespace engine {
class Prefs;
class Scene;
}  // namespace engine

// A race scene's recording as a replay file, and a replay file shown in a race scene again.
// The file names the race (scene, race settings, seed); set up with the same preferences and
// seed, the race scene builds the same grid, whose buses then replay the file's frames.
class RecordedRace {
 public:
  struct Race {
    std::string raceType;
    int laps = 0;
    int opponents = 0;
    std::string difficulty;
    std::string playerVehicle;
    std::uint64_t seed = 0;
  };

  // The replay manager's recording of the loaded race scene, with the racers as they stand now;
  // nothing (and `error`) when the scene holds no recording.
  static std::optional<ReplayFile> FromScene(engine::Scene& scene, const Race& race, std::string& error);

  // The race settings of the file, stored where the menus leave them for the race scene.
  static void StorePreferences(const ReplayFile& file, engine::Prefs& prefs);

  // After the race scene's first frame: checks that its grid is the file's, gives the racers
  // their recorded results, and plays the file from the start with the replay controls on
  // screen. The problem, when the scene is not the one the file was recorded in.
  static std::optional<std::string> Play(engine::Scene& scene, const ReplayFile& file);

  // The name of the track layout the scene's race drives on, or "".
  static std::string ActiveLayout(const engine::Scene& scene);
};
