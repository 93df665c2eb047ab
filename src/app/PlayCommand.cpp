// `omnibus play` (and `omnibus` alone on a desktop): the game in a window.

#include <cstdio>
#include <string>
#include <vector>

#include "app/Commands.h"
#include "app/GameSession.h"
#include "app/Options.h"
#include "app/PictureSize.h"
#include "app/RaceChoice.h"
#include "engine/audio/Audio.h"
#include "engine/audio/OpenALBackend.h"
#include "engine/core/LevelDataError.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/input/SdlInput.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/UIWindowEvents.h"
#include "engine/render/WindowRunner.h"
#include "input/PlayerControl.h"
#include "replay/RecordedRace.h"

namespace app {
namespace {

constexpr const char* kUsage =
    "usage: omnibus play [--scene NAME] [--type T] [--laps N] [--opponents N] [--difficulty D] [--vehicle NAME]\n"
    "                    [--fullscreen] [--size WxH] [--no-vsync] [--seconds S] [--seed N]\n"
    "                    [--controls keyboard|touch|tilt] [--verbose] [--prefs PATH] [--assets DIR]\n"
    "       omnibus play --replay FILE [--fullscreen] [--size WxH] [--no-vsync] [--seconds S] [--assets DIR]";

// Goes to stdout below kUsage when --help is given; a usage error shows kUsage alone, on stderr.
constexpr const char* kHelp =
    "Opens the game window at the first scene of the build order (or --scene) and runs until the\n"
    "window is closed or the game quits.\n"
    "\n"
    "  --scene NAME      start at this scene instead\n"
    "  --type T          race type: Circuit, LapKnockout, TimeTrial, SpeedTrap, Checkpoints,\n"
    "                    Elimination or Drift\n"
    "  --laps N          laps to race, 1..1000\n"
    "  --opponents N     computer opponents, 0..100 (the grid decides how many fit)\n"
    "  --difficulty D    Easy, Medium or Hard\n"
    "  --vehicle NAME    the player's bus, a template in resources/PlayerVehicles\n"
    "                    (each race choice given is stored as the menus store it; the others keep\n"
    "                    their stored values)\n"
    "  --fullscreen      fill the screen\n"
    "  --size WxH        window size in pixels (default 1280x720)\n"
    "  --no-vsync        draw as fast as possible\n"
    "  --seconds S       close after S seconds of real time\n"
    "  --seed N          seed of the random source (default: from the clock, printed)\n"
    "  --controls C      keyboard (default: keyboard or game controller), or the phone's on-screen\n"
    "                    controls: touch (steering buttons) or tilt (steering by the accelerometer);\n"
    "                    stores the choice as the phone's \"MobileControlType\"\n"
    "  --verbose         print the game's own log lines too (by default only errors and what a\n"
    "                    player needs to know, such as a missing sound device)\n"
    "  --prefs PATH      the preferences store (default $XDG_DATA_HOME/omnibus/prefs.db)\n"
    "  --assets DIR      the assets folder\n"
    "  --replay FILE     watch a replay written by omnibus race --replay-out, in the race scene\n"
    "                    with its replay controls (its race settings and seed come from the file;\n"
    "                    the preferences store is left alone)\n"
    "\n"
    "Exit codes: 0 done, 1 no window, the scene failed or the replay cannot be shown, 2 bad usage.\n";

// Sound on the device while the window is open; back to the silent backend however we leave.
struct DeviceSound {
  DeviceSound() { engine::Audio::SetBackend(engine::OpenALBackend::OpenOrSilent()); }
  ~DeviceSound() { engine::Audio::SetBackend(nullptr); }
};

// The player's bus reads the on-screen controls instead of the keyboard. The race spawns the bus
// in its first frame, so that frame runs (taking no time) before the bus is switched over.
void UsePhoneControls(engine::Engine& engine, const std::string& layout) {
  // Stored before the frame runs, so whatever that frame sets up can already read the layout.
  if (engine::Prefs* prefs = engine::Prefs::Current()) prefs->SetString("MobileControlType", layout);
  engine.Frame(0);
  if (PlayerControl* control = engine.scene().FindComponent<PlayerControl>()) {
    control->UseMobileControls();
  } else {
    // Not a failure: the scene still runs, and the layout chosen stays stored.
    std::fprintf(stderr, "omnibus play: no player's vehicle in this scene; --controls does nothing\n");
  }
}

int Usage(const std::string& problem) {
  std::fprintf(stderr, "omnibus play: %s\n%s\n", problem.c_str(), kUsage);
  return 2;
}

}  // namespace

// Checks what it can from the words alone before a session starts, then stores the race choice,
// opens the window, attaches input and sound, loads the scene and runs. Bad usage returns 2 and a
// failure to start or load returns 1. The order matters: the session needs the replay's seed, and
// the scene needs the stored choice.
int PlayCommand(const std::vector<std::string>& args) {
  Options options({"scene", "type", "laps", "opponents", "difficulty", "vehicle", "size", "seconds", "seed", "controls",
                   "prefs", "assets", "replay"},
                  {"fullscreen", "no-vsync", "verbose", "help"});
  if (auto problem = options.Parse(args)) return Usage(*problem);
  // The race's own lines (race type loaded, rewards, ...) are for developers, not the player.
  engine::Log::SetConsoleLevel(options.Has("verbose") ? engine::LogLevel::Debug : engine::LogLevel::Error);
  // Help comes after Parse but before the values are checked: "--help --size abc" prints the help,
  // while an undeclared option is still a usage error.
  if (options.Has("help")) {
    std::printf("%s\n\n%s", kUsage, kHelp);
    return 0;
  }
  if (!options.positional().empty()) return Usage("unexpected word '" + options.positional().front() + "'");
  engine::WindowSettings window;
  window.fullscreen = options.Has("fullscreen");
  window.vsync = !options.Has("no-vsync");
  // Without --size the width and height keep the defaults of WindowSettings.
  if (auto text = options.Value("size")) {
    auto parsed = ParsePictureSize(*text);
    if (!parsed) return Usage("--size must be WIDTHxHEIGHT, each 1..8192, not '" + *text + "'");
    window.width = parsed->width;
    window.height = parsed->height;
  }
  const std::string controls = options.Value("controls").value_or("keyboard");
  if (controls != "keyboard" && controls != "touch" && controls != "tilt") {
    return Usage("--controls must be keyboard, touch or tilt, not '" + controls + "'");
  }
  RaceChoice race;
  if (auto p = RaceChoice::Read(options, race)) return Usage(*p);
  std::optional<double> seconds;
  std::optional<long long> seed;
  // The upper bound is one day, 86400 seconds; 0 is accepted too.
  if (auto p = options.ReadDouble("seconds", 0, 24 * 3600, seconds)) return Usage(*p);
  // The lower bound of 0 matters because the session holds its seed unsigned, where a negative
  // number would turn into a huge one. 1LL << 62 still fits a signed 64-bit integer.
  if (auto p = options.ReadInteger("seed", 0, (1LL << 62), seed)) return Usage(*p);

  std::optional<ReplayFile> replay;
  if (auto file = options.Value("replay")) {
    // Being given is enough to clash, even with an empty value such as "--scene=". The window
    // options, --seconds, --verbose and --assets are not in the list and still work with a replay.
    for (const char* other : {"scene", "type", "laps", "opponents", "difficulty", "vehicle", "seed", "controls", "prefs"}) {
      if (options.Value(other)) return Usage(std::string("--replay brings its own race; --") + other + " does not go with it");
    }
    std::string error;
    // Loaded before the session is made, because its seed goes into the settings, and a file that
    // can't be used ends the command before a window opens.
    replay = ReplayFile::Load(*file, error);
    if (!replay) {
      std::fprintf(stderr, "omnibus play: %s\n", error.c_str());
      return 1;
    }
  }

  auto settings = GameSession::Settings::FromOptions(options, seed);
  // Has to come between FromOptions and Start: it replaces the seed and switches to a store of
  // this run only. Without it, the replay's race settings would be written over the player's own.
  if (replay) settings.ReplayRace(replay->seed);
  auto session = GameSession::Start(settings);
  if (!session) return 1;
  // The check needs the session's resources, so it can't join the earlier ones, but it runs before
  // the choice is stored, so a refused vehicle never reaches the store.
  if (auto p = race.CheckVehicle(session->engine().resources())) return Usage(*p);
  // Where the menus keep the player's choice of race, so the race scene starts with it.
  if (replay) RecordedRace::StorePreferences(*replay, *engine::Prefs::Current());
  else race.Store(*engine::Prefs::Current());
  // The cast makes the argument match %llu on platforms where uint64_t is unsigned long.
  std::printf("Seed: %llu\n", static_cast<unsigned long long>(session->seed()));

  engine::WindowRunner runner;
  std::string error;
  // By now the race choice is already stored, so it stays in the player's store even when no
  // window can be opened.
  if (!runner.Open(window, error)) {
    std::fprintf(stderr, "omnibus play: %s\n", error.c_str());
    return 1;
  }
  engine::SdlInput input;
  input.Attach(runner);
  engine::ui::UIWindowEvents::Attach(runner);
  // Declared after the session, the window and the input, so it is destroyed before them on each
  // return below, and the device's backend is replaced while they still exist.
  DeviceSound sound;
  // The replay's scene comes first, then --scene, then index 0, the first scene of the build
  // order. Level data that can't be used ends the command with a message and exit code 1.
  try {
    if (replay) session->engine().LoadScene(replay->scene);
    else if (auto scene = options.Value("scene")) session->engine().LoadScene(*scene);
    else session->engine().LoadScene(0);
  } catch (const engine::LevelDataError& e) {
    std::fprintf(stderr, "omnibus play: %s\n", e.what());
    return 1;
  }
  if (replay) {
    // The race scene builds its grid in its first frame; the replay takes it over from there.
    session->engine().Frame(0);
    // Play needs the grid to exist, so it must follow the frame above; a problem it returns ends
    // the command before the window's loop starts.
    if (auto problem = RecordedRace::Play(session->engine().scene(), *replay)) {
      std::fprintf(stderr, "omnibus play: the replay '%s' cannot be shown: %s\n", options.Value("replay")->c_str(),
                   problem->c_str());
      return 1;
    }
  }
  // A replay refuses --controls, so here it has the default "keyboard" and its first frame isn't
  // run a second time. Other values were refused earlier, so what isn't "touch" must be "tilt".
  if (controls != "keyboard") UsePhoneControls(session->engine(), controls == "touch" ? "Touch" : "Tilt");
  // Without --seconds the limit is empty, and the loop lasts until the window is closed or the
  // game quits.
  const long long frames = runner.Run(session->engine(), seconds);
  std::printf("Closed after %lld frames\n", frames);
  return 0;
}

}  // namespace app
