// Whole-race throughput: an 8-racer, 3-lap circuit race in the race scene, every bus driven by
// the AI. The figure of merit is racer-seconds simulated per wall-clock second; run the release
// build on one core (taskset -c 0 build/release/bench/omnibus_bench --benchmark_filter=race_throughput).

#include <benchmark/benchmark.h>

#include <memory>

#include "GameComponents.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/prefs/Prefs.h"
#include "race/HeadlessRace.h"

namespace {

void race_throughput(benchmark::State& state) {
  engine::Log::SetConsoleEnabled(false);
  RegisterGameComponents();
  double racerSeconds = 0;
  for (auto _ : state) {
    auto prefs = engine::Prefs::OpenInMemory();
    engine::Prefs::SetCurrent(prefs.get());
    engine::Random::Global().Seed(1);
    engine::Engine engine(OMNIBUS_BENCH_ASSETS);
    HeadlessRace::Settings settings;
    settings.opponents = 7;
    settings.laps = 3;
    HeadlessRace race(engine, settings);
    race.Run();
    racerSeconds += race.simulatedSeconds() * static_cast<double>(race.Racers().size());
    engine::Prefs::SetCurrent(nullptr);
  }
  state.counters["racer_seconds_per_second"] = benchmark::Counter(racerSeconds, benchmark::Counter::kIsRate);
}

BENCHMARK(race_throughput)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace
