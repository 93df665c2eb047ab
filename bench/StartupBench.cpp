#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "GameComponents.h"
#include "engine/core/Engine.h"
#include "engine/core/HeadlessRunner.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/physics/Physics.h"
#include "engine/render/Graphics.h"
#include "engine/render/ObjParser.h"

namespace {

// One bus model read from its text, as a scene load reads each model once.
void BM_ParseBusModel(benchmark::State& state) {
  const auto text = engine::ReadFile(std::filesystem::path(OMNIBUS_BENCH_ASSETS) / "models/buses/Coach.obj");
  if (!text) {
    state.SkipWithError("no Coach.obj");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(engine::ObjParser::Parse(*text, "Coach"));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text->size()));
}
BENCHMARK(BM_ParseBusModel)->Unit(benchmark::kMicrosecond);

// The race scene loaded as a headless race loads it, and its first frame (the layout of the
// race type switched on, the grid spawned, the physics world built for the first step): with
// the track's collision trees built (0) or read back from their files (1).
void BM_LoadRaceScene(benchmark::State& state) {
  engine::Log::SetConsoleEnabled(false);
  RegisterGameComponents();
  engine::Graphics::SetDrawsNothing(true);
  const std::filesystem::path trees = std::filesystem::temp_directory_path() / "omnibus-bench-trees";
  engine::Physics::SetMeshTreeFolder(state.range(0) ? trees : std::filesystem::path());
  engine::Engine engine(OMNIBUS_BENCH_ASSETS);
  engine::HeadlessRunner runner(engine);
  for (auto _ : state) {
    engine.LoadScene("GamePlay 1");
    runner.RunFrames(1);
    state.PauseTiming();
    engine.NewScene("Empty");
    state.ResumeTiming();
  }
  engine::Physics::SetMeshTreeFolder({});
  engine::Graphics::SetDrawsNothing(false);
  std::error_code ignored;
  std::filesystem::remove_all(trees, ignored);
}
BENCHMARK(BM_LoadRaceScene)->ArgName("storedTrees")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
