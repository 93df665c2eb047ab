#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Engine.h"
#include "engine/prefs/Prefs.h"

namespace app {

class Options;

// Everything a run of the game needs before its first scene: the game's components
// registered, the preferences store open, the random source seeded and the engine made.
class GameSession {
 public:
  struct Settings {
    std::filesystem::path assets;
    std::optional<std::filesystem::path> prefsFile;  // default: the user's data folder
    bool prefsInMemory = false;                      // a store that lives only for this run
    std::optional<uint64_t> seed;                    // default: from the clock, printed
    // A read-only store is copied into one of this run only, so what the run writes (a race's
    // settings) takes effect without being kept; a note says so.
    bool readOnlyPrefsAsCopy = false;

    // What every command takes from its options: --assets (else DefaultAssets()), --prefs and
    // the --seed it parsed.
    static Settings FromOptions(const Options& options, std::optional<long long> seed);
    // A replay sets its own race up in a store of this run only, and draws the grid from its seed.
    void ReplayRace(uint64_t replaySeed) {
      prefsInMemory = true;
      seed = replaySeed;
    }
  };

  // Nothing (and a message on stderr) when the preferences store cannot be opened, the
  // assets folder is missing or its project file is broken.
  static std::unique_ptr<GameSession> Start(const Settings& settings);

  engine::Engine& engine() { return *engine_; }
  uint64_t seed() const { return seed_; }

  ~GameSession();

 private:
  GameSession() = default;
  std::unique_ptr<engine::Prefs> prefs_;
  std::unique_ptr<engine::Engine> engine_;
  uint64_t seed_ = 0;
};

// The assets folder: --assets, else $OMNIBUS_ASSETS, else the one this build came from.
std::filesystem::path DefaultAssets();

}  // namespace app
