// `omnibus run`: loads a scene and runs it headless at a fixed frame time, printing the log.

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/Commands.h"
#include "app/GameSession.h"
#include "app/Options.h"
#include "app/UIScript.h"
#include "engine/core/EventLog.h"
#include "engine/core/HeadlessRunner.h"
#include "engine/core/LevelDataError.h"
#include "engine/core/Log.h"
#include "engine/platform/Application.h"

namespace app {
namespace {

constexpr const char* kUsage =
    "usage: omnibus run --headless [--scene NAME] [--script FILE] [--seconds S] [--frames N] [--frame-time F]\n"
    "                   [--seed N] [--prefs PATH] [--assets DIR] [--events FILE]";

constexpr const char* kHelp =
    "Loads a scene and runs it without a window at a fixed frame time, printing the log.\n"
    "\n"
    "  --headless        run without a window (the only mode for now)\n"
    "  --scene NAME      the scene to load (assets/scenes/NAME.json); with --script the\n"
    "                    default is the first scene of the build order\n"
    "  --script FILE     play a UI script (docs/cli.md): taps, keys, waits and expectations;\n"
    "                    the run ends with the script unless --seconds or --frames add more\n"
    "  --seconds S       how long to run, in game seconds (default 10; with --script 0)\n"
    "  --frames N        how many frames to run (instead of --seconds)\n"
    "  --frame-time F    seconds per frame (default 1/60)\n"
    "  --seed N          seed of the random source (default: from the clock, printed)\n"
    "  --prefs PATH      the preferences store (default $XDG_DATA_HOME/omnibus/prefs.db)\n"
    "  --assets DIR      the assets folder\n"
    "  --events FILE     write the race events there, one JSON object a line (docs/events.md)\n"
    "\n"
    "Exit codes: 0 done, 1 the scene could not be loaded or a script step failed, 2 bad usage.\n";

// Returns 2 for the caller to pass on, as the help promises for bad usage.
int Usage(const std::string& problem) {
  std::fprintf(stderr, "omnibus run: %s\n%s\n", problem.c_str(), kUsage);
  return 2;
}

}  // namespace

// Checks all options before it opens the event log or starts the session, so bad usage leaves
// neither behind. After that the order is load the scene, play the script, then run the extra
// frames.
int RunCommand(const std::vector<std::string>& args) {
  Options options({"scene", "script", "seconds", "frames", "frame-time", "seed", "prefs", "assets", "events"}, {"headless", "help"});
  if (auto problem = options.Parse(args)) return Usage(*problem);
  if (options.Has("help")) {
    std::printf("%s\n\n%s", kUsage, kHelp);
    return 0;
  }
  if (!options.positional().empty()) return Usage("unexpected word '" + options.positional().front() + "'");
  // The flag has to be given although there is no other mode to choose.
  if (!options.Has("headless")) return Usage("only --headless runs exist so far");
  const auto scene = options.Value("scene");
  const auto scriptFile = options.Value("script");
  if (scene && scene->empty()) return Usage("--scene needs a name");
  // A script alone is enough, because the run then starts at scene 0.
  if (!scene && !scriptFile) return Usage("--scene is required (or a --script that starts at the first scene)");
  UIScript script;
  if (scriptFile) {
    if (scriptFile->empty()) return Usage("--script needs a file");
    if (auto problem = UIScript::Load(*scriptFile, false, script)) {
      std::fprintf(stderr, "omnibus run: %s\n", problem->c_str());
      // The exit code hangs on the start of the message: a script that cannot be read gives 1, one
      // with bad contents gives 2. Changing that wording in UIScript::Load would change the exit
      // code.
      return problem->starts_with("cannot read") ? 1 : 2;
    }
  }

  std::optional<double> seconds, frameTime;
  std::optional<long long> frames, seed;
  if (auto p = options.ReadDouble("seconds", 0, 24 * 3600, seconds)) return Usage(*p);
  // The lower bound keeps the frame time above zero, which the division into frames at the end
  // relies on.
  if (auto p = options.ReadDouble("frame-time", 1e-4, 1, frameTime)) return Usage(*p);
  if (auto p = options.ReadInteger("frames", 0, 1LL << 40, frames)) return Usage(*p);
  if (auto p = options.ReadInteger("seed", 0, (1LL << 62), seed)) return Usage(*p);
  // Both would set the length of the run, so neither is allowed to win silently.
  if (seconds && frames) return Usage("give --seconds or --frames, not both");

  // Stays null without --events. It is declared outside the block because the log has to live
  // until the function returns.
  std::unique_ptr<engine::EventLog> events;
  if (auto file = options.Value("events")) {
    if (file->empty()) return Usage("--events needs a file");
    events = std::make_unique<engine::EventLog>(*file);
    if (!events->ok()) {
      std::fprintf(stderr, "omnibus run: cannot write the event log '%s'\n", file->c_str());
      return 1;
    }
  }
  // Set for the whole run and cleared before the log goes.
  struct CurrentLog {
    // Takes null when there is no event log, so it can be built in either case. Locals are
    // destroyed in reverse order: the session goes first, with the log still current, then this
    // object clears the pointer, and last the log itself is destroyed.
    explicit CurrentLog(engine::EventLog* log) { engine::EventLog::SetCurrent(log); }
    ~CurrentLog() { engine::EventLog::SetCurrent(nullptr); }
  } current(events.get());

  auto session = GameSession::Start(GameSession::Settings::FromOptions(options, seed));
  // Start gives nothing on failure, and the run ends with 1.
  if (!session) return 1;
  engine::Application::SetUrlOpener({});  // a run without a window opens no browser: it logs the address
  std::printf("Seed: %llu\n", static_cast<unsigned long long>(session->seed()));

  try {
    // A named scene wins; otherwise the index 0 picks the first of the build order.
    if (scene) session->engine().LoadScene(*scene);
    else session->engine().LoadScene(0);
  } catch (const engine::LevelDataError& e) {
    std::fprintf(stderr, "omnibus run: %s\n", e.what());
    return 1;
  }
  engine::HeadlessRunner runner(session->engine(),
                                frameTime ? static_cast<float>(*frameTime) : engine::HeadlessRunner::kDefaultFrameTime);
  UIScriptRunner player(session->engine(), runner);
  if (scriptFile) {
    // A failed step ends the run at once, so the frames asked for by --seconds or --frames are not
    // run.
    if (auto failure = player.Run(script)) {
      std::fprintf(stderr, "omnibus run: %s\n", failure->c_str());
      return 1;
    }
    std::printf("Script %s: %zu steps done\n", scriptFile->c_str(), script.steps.size());
  }
  // These frames come on top of those the script has used.
  if (frames) {
    player.Frames(*frames);
  } else {
    // Without either option this is 10 s, or nothing after a script. At 1/60 s a frame, 10 s make
    // 600 frames; rounding is needed because the float nearest 1/60 is slightly too large, which
    // puts the quotient just under 600, and cutting it would lose a frame.
    player.Frames(std::llround(seconds.value_or(scriptFile ? 0.0 : 10.0) / runner.frameTime()));
  }
  return 0;
}

}  // namespace app
