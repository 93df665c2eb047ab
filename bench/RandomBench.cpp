/*
 * Times single calls of the random generator and the noise function. Each generator benchmark
 * seeds its own generator with 1, so runs draw from the same start.
 */
#include "engine/core/PerlinNoise.h"
#include "engine/core/Random.h"

#include <benchmark/benchmark.h>

namespace {

void BM_RandomRangeInt(benchmark::State& state) {
  engine::Random random(1);
  for (auto _ : state) benchmark::DoNotOptimize(random.Range(0, 7));
}
BENCHMARK(BM_RandomRangeInt);

void BM_RandomRangeFullInt(benchmark::State& state) {
  engine::Random random(1);
  // The lowest int is written as a subtraction because 2147483648 does not fit an int.
  for (auto _ : state) benchmark::DoNotOptimize(random.Range(-2147483647 - 1, 2147483647));
}
BENCHMARK(BM_RandomRangeFullInt);

void BM_RandomRangeFloat(benchmark::State& state) {
  engine::Random random(1);
  for (auto _ : state) benchmark::DoNotOptimize(random.Range(0.01f, 0.25f));
}
BENCHMARK(BM_RandomRangeFloat);

// The AI samples two noise values per racer per physics step, walking along time.
void BM_PerlinNoise(benchmark::State& state) {
  float time = 0.0f;
  for (auto _ : state) {
    benchmark::DoNotOptimize(engine::PerlinNoise(time, 0.37f));
    time += 0.0137f;
    // Wrapping keeps time small enough for the float step to register.
    if (time > 1000.0f) time = 0.0f;
  }
}
BENCHMARK(BM_PerlinNoise);

}  // namespace
