// `omnibus screenshot`: runs a scene headless at a fixed frame time, then draws its last frame
// offscreen and writes it as a PNG.

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/Commands.h"
#include "app/GameSession.h"
#include "app/Options.h"
#include "app/PictureSize.h"
#include "app/UIScript.h"
#include "engine/core/HeadlessRunner.h"
#include "engine/core/LevelDataError.h"
#include "engine/platform/Application.h"
#include "engine/render/OffscreenRenderer.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Screen.h"
#include "hud/RaceUI.h"
#include "input/PlayerControl.h"
#include "race/Statistics.h"
#include "replay/RecordedRace.h"

namespace app {
namespace {

constexpr const char* kUsage =
    "usage: omnibus screenshot [--scene NAME] [--script FILE] [--out FILE.png] [--seconds S] [--size WxH]\n"
    "                          [--frame-time F] [--ai-player] [--touch-controls] [--pause] [--seed N]\n"
    "                          [--prefs PATH] [--assets DIR]\n"
    "       omnibus screenshot --replay FILE --out FILE.png [--at S] [--size WxH] [--frame-time F] [--assets DIR]";

constexpr const char* kHelp =
    "Runs a scene without a window at a fixed frame time, draws the last frame offscreen (no\n"
    "display needed) and writes it as a PNG.\n"
    "\n"
    "  --scene NAME      the scene to load (assets/scenes/NAME.json); with --script the\n"
    "                    default is the first scene of the build order\n"
    "  --script FILE     play a UI script first (docs/cli.md); its shot steps write pictures\n"
    "  --out FILE.png    the picture to write at the end (required without --script)\n"
    "  --seconds S       game seconds to run before the picture, after the script (default 0)\n"
    "  --size WxH        picture size in pixels (default 1280x720)\n"
    "  --frame-time F    seconds per frame (default 1/60)\n"
    "  --ai-player       the AI drives the player's vehicle too (a race that runs to its results)\n"
    "  --touch-controls  the player drives with the on-screen controls, which then show\n"
    "  --pause           press the race HUD's pause control before the picture\n"
    "  --seed N          seed of the random source (default: from the clock, printed)\n"
    "  --prefs PATH      the preferences store (default $XDG_DATA_HOME/omnibus/prefs.db)\n"
    "  --assets DIR      the assets folder\n"
    "  --replay FILE     show a replay written by omnibus race --replay-out, in its race scene\n"
    "                    with the replay controls, instead of a scene\n"
    "  --at S            seconds into the replay for the picture (default 0)\n"
    "\n"
    "Exit codes: 0 written, 1 the scene, the GL context, the file, the replay or a script step\n"
    "failed, 2 bad usage.\n";

int Usage(const std::string& problem) {
  std::fprintf(stderr, "omnibus screenshot: %s\n%s\n", problem.c_str(), kUsage);
  return 2;
}

// Why a picture could not be written there, or nothing.
std::optional<std::string> FolderProblem(const std::string& file) {
  // Made absolute first, because a bare name such as shot.png has an empty parent path; this way
  // its folder is the current directory.
  const std::filesystem::path folder = std::filesystem::absolute(std::filesystem::path(file)).parent_path();
  std::error_code ec;
  // With the error_code form, a folder that is missing or cannot be looked up gives false instead
  // of an exception.
  if (!std::filesystem::is_directory(folder, ec)) return "cannot write '" + file + "': no folder '" + folder.string() + "'";
  return std::nullopt;
}

// For failures that are not bad usage: it prints no usage text and returns 1.
int Fail(const std::string& problem) {
  std::fprintf(stderr, "omnibus screenshot: %s\n", problem.c_str());
  return 1;
}

// Switches the player's vehicle to the on-screen controls. It does nothing while the scene has no
// object tagged Player or that object has no PlayerControl, and nothing again once the switch is
// made, so it can be called after every frame.
void UseTouchControls(engine::Scene& scene) {
  engine::SceneObject* vehicle = scene.FindWithTag("Player");
  PlayerControl* player = vehicle ? vehicle->GetComponent<PlayerControl>() : nullptr;
  if (player && player->inputType != PlayerControl::InputTypes::Mobile) player->UseMobileControls();
}

}  // namespace

// Settles the options and loads the replay, if any, before the session starts. Then it loads the
// scene, runs the script and the remaining frames, and draws the picture last. A replay goes the
// same way as a scene, with its own scene name, seed and preferences put in.
int ScreenshotCommand(const std::vector<std::string>& args) {
  Options options({"scene", "script", "out", "seconds", "size", "frame-time", "seed", "prefs", "assets", "replay", "at"},
                  {"help", "ai-player", "touch-controls", "pause"});
  if (auto problem = options.Parse(args)) return Usage(*problem);
  if (options.Has("help")) {
    std::printf("%s\n\n%s", kUsage, kHelp);
    return 0;
  }
  if (!options.positional().empty()) return Usage("unexpected word '" + options.positional().front() + "'");
  const auto replayPath = options.Value("replay");
  if (replayPath) {
    // Options that take a value are asked for with Value, and the bare flags below with Has. What
    // is left for a replay is --out, --at, --size, --frame-time and --assets.
    for (const char* other : {"scene", "script", "seconds", "seed", "prefs"}) {
      if (options.Value(other)) return Usage(std::string("--replay brings its own race; --") + other + " does not go with it");
    }
    for (const char* other : {"ai-player", "touch-controls", "pause"}) {
      if (options.Has(other)) return Usage(std::string("--replay brings its own race; --") + other + " does not go with it");
    }
    if (!options.Value("out")) return Usage("--out is required");
  } else if (options.Value("at")) {
    return Usage("--at goes with --replay");
  }
  std::optional<double> at;
  if (auto p = options.ReadDouble("at", 0, 24 * 3600, at)) return Usage(*p);
  std::optional<ReplayFile> replay;
  if (replayPath) {
    std::string error;
    // Loaded this early because the file supplies the scene name checked next and the seed the
    // session starts with.
    replay = ReplayFile::Load(*replayPath, error);
    if (!replay) return Fail(error);
  }
  // From here on a replay's scene is treated like one given with --scene, including the check for
  // an empty name.
  const auto scene = replay ? std::optional<std::string>(replay->scene) : options.Value("scene");
  const auto scriptFile = options.Value("script");
  if (scene && scene->empty()) return Usage("--scene needs a name");
  if (!scene && !scriptFile) return Usage("--scene is required (or a --script that starts at the first scene)");
  const auto out = options.Value("out");
  if (out && out->empty()) return Usage("--out needs a file");
  // With a script the final picture may be left out, since its shot steps write their own.
  if (!out && !scriptFile) return Usage("--out is required (or a --script with shot steps)");
  PictureSize size{engine::Screen::kHeadlessWidth, engine::Screen::kHeadlessHeight};
  if (auto text = options.Value("size")) {
    auto parsed = ParsePictureSize(*text);
    if (!parsed) return Usage("--size must be WIDTHxHEIGHT, each 1..8192, not '" + *text + "'");
    size = *parsed;
  }
  std::optional<double> seconds, frameTime;
  std::optional<long long> seed;
  if (auto p = options.ReadDouble("seconds", 0, 24 * 3600, seconds)) return Usage(*p);
  if (auto p = options.ReadDouble("frame-time", 1e-4, 1, frameTime)) return Usage(*p);
  if (auto p = options.ReadInteger("seed", 0, (1LL << 62), seed)) return Usage(*p);

  UIScript script;
  if (scriptFile) {
    if (scriptFile->empty()) return Usage("--script needs a file");
    if (auto problem = UIScript::Load(*scriptFile, true, script)) {
      std::fprintf(stderr, "omnibus screenshot: %s\n", problem->c_str());
      // The start of the message decides the exit code: 1 when the script cannot be read, 2 when
      // its contents are wrong.
      return problem->starts_with("cannot read") ? 1 : 2;
    }
  }
  // A picture that cannot be written is known before the scene runs.
  if (out) {
    // Covers just the final picture; shoot checks the folders of the script's shots when their
    // steps come.
    if (auto problem = FolderProblem(*out)) return Fail(*problem);
  }

  auto settings = GameSession::Settings::FromOptions(options, seed);
  // Has to come before Start, which takes the seed from these settings.
  if (replay) settings.ReplayRace(replay->seed);
  auto session = GameSession::Start(settings);
  if (!session) return 1;
  engine::Application::SetUrlOpener({});  // a run without a window opens no browser: it logs the address
  std::printf("Seed: %llu\n", static_cast<unsigned long long>(session->seed()));

  // The picture's size is the screen for the whole run, so the scene lays out as it will be seen.
  engine::Screen::SetSize(size.width, size.height);
  std::string error;
  // Made at the screen's size and before the scene loads, so a missing GL context is reported
  // without waiting for the scene.
  auto renderer = engine::OffscreenRenderer::Create(size.width, size.height, error);
  if (!renderer) return Fail("no offscreen GL context: " + error);

  // Has to come before LoadScene, because the race scene reads its preferences at its start.
  if (replay) RecordedRace::StorePreferences(*replay, *engine::Prefs::Current());
  try {
    if (scene) session->engine().LoadScene(*scene);
    else session->engine().LoadScene(0);
  } catch (const engine::LevelDataError& e) {
    return Fail(e.what());
  }
  engine::HeadlessRunner runner(session->engine(),
                                frameTime ? static_cast<float>(*frameTime) : engine::HeadlessRunner::kDefaultFrameTime);
  if (replay) {
    // The grid is built in the first frame; the replay takes it over and plays up to --at.
    session->engine().Frame(0);
    // A returned text means the replay cannot take over this grid; nothing is drawn then.
    if (auto problem = RecordedRace::Play(session->engine().scene(), *replay)) {
      return Fail("the replay '" + *replayPath + "' cannot be shown: " + *problem);
    }
    // Lets the frame loop below serve both uses. With --at 2.5 and 1/60 s a frame it runs 150
    // frames; without --at it runs none and the picture shows the replay's start.
    seconds = at;
  }
  UIScriptRunner player(session->engine(), runner);
  // Draws the scene as it stands and writes it, for the script's shot steps and for the final
  // picture alike. It returns the problem, or nothing on success. It holds references to the
  // renderer and the session, so both have to outlive its use.
  auto shoot = [&](const std::string& file) -> std::optional<std::string> {
    // Tested before rendering, so a bad path costs no drawing.
    if (auto problem = FolderProblem(file)) return problem;
    const engine::Image picture = renderer->Render(session->engine().scene());
    std::string failure;
    if (!picture.WritePng(file, failure)) return failure;
    std::printf("Wrote %s: %dx%d, %d draw calls, %s\n", file.c_str(), picture.width(), picture.height(),
                renderer->stats().drawCalls, renderer->description().c_str());
    return std::nullopt;
  };
  // Set before the script runs, because its shot steps call it.
  player.SetShot(shoot);
  // Also set before the script, so the AI drives during the script's frames as well as the later
  // ones.
  if (options.Has("ai-player")) player.SetAutopilot(true);
  if (scriptFile) {
    // Returns before the final picture, so a failed script leaves no picture at --out.
    if (auto failure = player.Run(script)) return Fail(*failure);
  }
  const bool touch = options.Has("touch-controls");
  // Rounded, not cut, because the quotient can fall just short of a whole number: 1 s at 1/60 s a
  // frame has to give 60 frames, not 59.
  const long long frames = std::llround(seconds.value_or(0.0) / runner.frameTime());
  for (long long k = 0; k < frames; ++k) {
    player.Frame();
    // Repeated after each frame, since the player's vehicle may not exist yet in the first ones.
    if (touch) UseTouchControls(session->engine().scene());
  }
  if (options.Has("pause")) {
    // The instance is null in a scene without a race HUD, and the press is then skipped.
    if (RaceUI* hud = RaceUI::instance.get()) hud->PauseResume();
    // One more frame lets the scene react to the press before it is drawn; it runs even when there
    // was no HUD to press.
    player.Frame();
  }
  // Comes after everything else, so the picture shows the last frame that was run.
  if (out) {
    if (auto problem = shoot(*out)) return Fail(*problem);
  }
  return 0;
}

}  // namespace app
