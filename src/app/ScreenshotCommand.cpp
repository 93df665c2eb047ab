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
#include "engine/core/HeadlessRunner.h"
#include "engine/core/LevelDataError.h"
#include "engine/render/OffscreenRenderer.h"
#include "engine/render/Screen.h"
#include "hud/RaceUI.h"
#include "input/PlayerControl.h"
#include "race/Statistics.h"

namespace app {
namespace {

constexpr const char* kUsage =
    "usage: omnibus screenshot --scene NAME --out FILE.png [--seconds S] [--size WxH] [--frame-time F]\n"
    "                          [--ai-player] [--touch-controls] [--pause] [--seed N] [--prefs PATH]\n"
    "                          [--assets DIR]";

constexpr const char* kHelp =
    "Runs a scene without a window at a fixed frame time, draws the last frame offscreen (no\n"
    "display needed) and writes it as a PNG.\n"
    "\n"
    "  --scene NAME      the scene to load (assets/scenes/NAME.json)\n"
    "  --out FILE.png    the picture to write\n"
    "  --seconds S       game seconds to run before the picture (default 0: the first frame)\n"
    "  --size WxH        picture size in pixels (default 1280x720)\n"
    "  --frame-time F    seconds per frame (default 1/60)\n"
    "  --ai-player       the AI drives the player's vehicle too (a race that runs to its results)\n"
    "  --touch-controls  the player drives with the on-screen controls, which then show\n"
    "  --pause           press the race HUD's pause control before the picture\n"
    "  --seed N          seed of the random source (default: from the clock, printed)\n"
    "  --prefs PATH      the preferences store (default $XDG_DATA_HOME/omnibus/prefs.db)\n"
    "  --assets DIR      the assets folder\n"
    "\n"
    "Exit codes: 0 written, 1 the scene, the GL context or the file failed, 2 bad usage.\n";

int Usage(const std::string& problem) {
  std::fprintf(stderr, "omnibus screenshot: %s\n%s\n", problem.c_str(), kUsage);
  return 2;
}

int Fail(const std::string& problem) {
  std::fprintf(stderr, "omnibus screenshot: %s\n", problem.c_str());
  return 1;
}

// The race hands the player's bus back at moments of its own; the AI keeps it.
void KeepPlayerWithTheAi(engine::Scene& scene) {
  for (Statistics* racer : scene.FindComponents<Statistics>()) {
    if (!racer->object().CompareTag("Player")) continue;
    const PlayerControl* player = racer->GetComponent<PlayerControl>();
    if (player && player->enabled()) racer->AIMode();
  }
}

void UseTouchControls(engine::Scene& scene) {
  engine::SceneObject* vehicle = scene.FindWithTag("Player");
  PlayerControl* player = vehicle ? vehicle->GetComponent<PlayerControl>() : nullptr;
  if (player && player->inputType != PlayerControl::InputTypes::Mobile) player->UseMobileControls();
}

}  // namespace

int ScreenshotCommand(const std::vector<std::string>& args) {
  Options options({"scene", "out", "seconds", "size", "frame-time", "seed", "prefs", "assets"}, {"help", "ai-player", "touch-controls", "pause"});
  if (auto problem = options.Parse(args)) return Usage(*problem);
  if (options.Has("help")) {
    std::printf("%s\n\n%s", kUsage, kHelp);
    return 0;
  }
  if (!options.positional().empty()) return Usage("unexpected word '" + options.positional().front() + "'");
  const auto scene = options.Value("scene");
  if (!scene || scene->empty()) return Usage("--scene is required");
  const auto out = options.Value("out");
  if (!out || out->empty()) return Usage("--out is required");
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

  // A picture that cannot be written is known before the scene runs.
  const std::filesystem::path folder = std::filesystem::absolute(std::filesystem::path(*out)).parent_path();
  std::error_code ec;
  if (!std::filesystem::is_directory(folder, ec)) return Fail("cannot write '" + *out + "': no folder '" + folder.string() + "'");

  GameSession::Settings settings;
  settings.assets = options.Value("assets").value_or(DefaultAssets().string());
  if (auto prefs = options.Value("prefs")) settings.prefsFile = *prefs;
  if (seed) settings.seed = static_cast<uint64_t>(*seed);
  auto session = GameSession::Start(settings);
  if (!session) return 1;
  std::printf("Seed: %llu\n", static_cast<unsigned long long>(session->seed()));

  // The picture's size is the screen for the whole run, so the scene lays out as it will be seen.
  engine::Screen::SetSize(size.width, size.height);
  std::string error;
  auto renderer = engine::OffscreenRenderer::Create(size.width, size.height, error);
  if (!renderer) return Fail("no offscreen GL context: " + error);

  try {
    session->engine().LoadScene(*scene);
  } catch (const engine::LevelDataError& e) {
    return Fail(e.what());
  }
  engine::HeadlessRunner runner(session->engine(),
                                frameTime ? static_cast<float>(*frameTime) : engine::HeadlessRunner::kDefaultFrameTime);
  const bool ai = options.Has("ai-player");
  const bool touch = options.Has("touch-controls");
  if (ai || touch) {
    const long long frames = std::llround(seconds.value_or(0.0) / runner.frameTime());
    for (long long k = 0; k < frames; ++k) {
      runner.RunFrames(1);
      if (ai) KeepPlayerWithTheAi(session->engine().scene());
      if (touch) UseTouchControls(session->engine().scene());
    }
  } else {
    runner.RunSeconds(seconds.value_or(0.0));
  }
  if (options.Has("pause")) {
    if (RaceUI* hud = RaceUI::instance.get()) hud->PauseResume();
    runner.RunFrames(1);
  }
  const engine::Image picture = renderer->Render(session->engine().scene());
  if (!picture.WritePng(*out, error)) return Fail(error);
  std::printf("Wrote %s: %dx%d, %d draw calls, %s\n", out->c_str(), picture.width(), picture.height(),
              renderer->stats().drawCalls, renderer->description().c_str());
  return 0;
}

}  // namespace app
