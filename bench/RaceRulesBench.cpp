#include <benchmark/benchmark.h>

#include <memory>

#include "GameComponents.h"
#include "engine/core/Engine.h"
#include "engine/core/EventLog.h"
#include "engine/core/HeadlessRunner.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/prefs/Prefs.h"

namespace {

// The shipped test track through its countdown and the first seconds of racing, with the
// race events going to a memory log as a benchmark run keeps them: the per-frame cost of the
// race rules (progress, node registration, clocks, ranking, the HUD's messages).
void BM_TestTrackCountdownAndStart(benchmark::State& state) {
  engine::Log::SetConsoleEnabled(false);
  RegisterGameComponents();
  std::unique_ptr<engine::Prefs> prefs = engine::Prefs::OpenInMemory();
  engine::Prefs::SetCurrent(prefs.get());
  engine::Engine engine(OMNIBUS_BENCH_ASSETS);
  size_t events = 0;
  for (auto _ : state) {
    engine::Random::Global().Seed(1);
    engine::EventLog log;
    engine::ScopedEventLog current(log);
    engine.LoadScene("TestTrack");
    engine::HeadlessRunner runner(engine, 0.02f);
    runner.RunFrames(750);  // 15 s: the countdown, the start and four seconds of race
    events += log.Lines().size();
  }
  state.counters["frames/s"] = benchmark::Counter(750.0 * static_cast<double>(state.iterations()),
                                                  benchmark::Counter::kIsRate);
  benchmark::DoNotOptimize(events);
  engine::Prefs::SetCurrent(nullptr);
}
BENCHMARK(BM_TestTrackCountdownAndStart)->Unit(benchmark::kMillisecond);

// Writing one lap event to a memory log.
void BM_EventLogWrite(benchmark::State& state) {
  engine::EventLog log;
  const nlohmann::json fields = {{"racer", "Coach Driver"}, {"lap", 2}, {"lapTime", 41.253}};
  for (auto _ : state) log.Write("lap", fields);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_EventLogWrite);

}  // namespace
