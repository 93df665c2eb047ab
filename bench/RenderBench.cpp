// Drawing the race: 300 frames of the race scene at 1280 x 720 with eight buses racing, drawn
// offscreen (Mesa's software renderer where there is no GPU) and read back. Each iteration is
// one whole frame: the game's step, the draw and the read-back. Counters: the mean frame and
// draw times in milliseconds, and the draw calls, triangles and shadow casters of a frame. The
// argument is the stored graphics level the race runs at (0 Low, 1 Medium, 2 High).
//   build/release/bench/omnibus_bench --benchmark_filter=race_scene_frames

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "GameComponents.h"
#include "engine/core/Engine.h"
#include "engine/core/HeadlessRunner.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/OffscreenRenderer.h"
#include "engine/render/Screen.h"
#include "input/PlayerControl.h"
#include "race/HeadlessRace.h"
#include "race/Statistics.h"

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr double kRacingFrom = 14.0;  // seconds after loading: the pack is away from the grid

void race_scene_frames(benchmark::State& state) {
  engine::Log::SetConsoleEnabled(false);
  RegisterGameComponents();
  auto prefs = engine::Prefs::OpenInMemory();
  engine::Prefs::SetCurrent(prefs.get());
  prefs->SetInt("GraphicLevel", static_cast<int>(state.range(0)));
  engine::Random::Global().Seed(1);
  engine::Engine engine(OMNIBUS_BENCH_ASSETS);
  engine::Screen::SetSize(kWidth, kHeight);
  std::string error;
  auto renderer = engine::OffscreenRenderer::Create(kWidth, kHeight, error);
  if (!renderer) {
    state.SkipWithError(("no offscreen GL context: " + error).c_str());
    return;
  }
  HeadlessRace::Settings settings;
  settings.opponents = 7;
  const HeadlessRace race(engine, settings);  // leaves the race's settings where the scene reads them
  engine.LoadScene(settings.scene);
  engine::HeadlessRunner runner(engine);
  // The AI drives the player's bus, so the chase view follows a racing bus.
  auto aiDrivesThePlayer = [&] {
    for (Statistics* racer : engine.scene().FindComponents<Statistics>()) {
      const PlayerControl* player = racer->GetComponent<PlayerControl>();
      if (racer->object().CompareTag("Player") && player && player->enabled()) racer->AIMode();
    }
  };
  for (int frame = 0; frame < static_cast<int>(kRacingFrom * 60); ++frame) {
    runner.RunFrames(1);
    aiDrivesThePlayer();
  }
  renderer->Render(engine.scene());  // shaders, meshes and textures go up once, not in the figures

  double frameSeconds = 0, drawSeconds = 0, drawCalls = 0, triangles = 0, casters = 0;
  for (auto _ : state) {
    const auto frameStart = std::chrono::steady_clock::now();
    runner.RunFrames(1);
    aiDrivesThePlayer();
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(renderer->Render(engine.scene()));
    const auto end = std::chrono::steady_clock::now();
    drawSeconds += std::chrono::duration<double>(end - start).count();
    frameSeconds += std::chrono::duration<double>(end - frameStart).count();
    drawCalls += renderer->stats().drawCalls;
    triangles += renderer->stats().triangles;
    casters += renderer->stats().shadowCasters;
  }
  const double frames = static_cast<double>(state.iterations());
  state.counters["frame_ms"] = frameSeconds * 1000 / frames;
  state.counters["draw_ms"] = drawSeconds * 1000 / frames;
  state.counters["draw_calls"] = drawCalls / frames;
  state.counters["triangles"] = triangles / frames;
  state.counters["shadow_casters"] = casters / frames;
  state.counters["buses"] = static_cast<double>(engine.scene().FindComponents<Statistics>().size());
  renderer.reset();
  engine::Prefs::SetCurrent(nullptr);
}

BENCHMARK(race_scene_frames)->ArgName("level")->DenseRange(0, 2)->Iterations(300)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
