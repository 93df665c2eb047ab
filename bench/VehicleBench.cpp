#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "GameComponents.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/physics/MeshCollider.h"
#include "vehicles/Car_Controller.h"

namespace {

// A gently rolling triangle mesh the size of a track's ground: 1.2 km square in 4 m cells
// (180 000 triangles).
void TrackGround(engine::Scene& scene) {
  const int cells = 300;
  const float cell = 4;
  std::vector<engine::Vec3> vertices;
  std::vector<int> triangles;
  for (int z = 0; z <= cells; ++z) {
    for (int x = 0; x <= cells; ++x) {
      const float wx = (x - cells / 2) * cell;
      const float wz = (z - cells / 2) * cell;
      vertices.push_back({wx, 0.25f * std::sin(wx * 0.03f) * std::cos(wz * 0.02f), wz});
    }
  }
  for (int z = 0; z < cells; ++z) {
    for (int x = 0; x < cells; ++x) {
      const int a = z * (cells + 1) + x;
      const int b = a + 1;
      const int c = a + cells + 1;
      const int d = c + 1;
      triangles.insert(triangles.end(), {a, c, b, b, c, d});
    }
  }
  scene.CreateObject("Track")->AddComponent<engine::MeshCollider>()->SetMesh(std::move(vertices), std::move(triangles));
}

// One frame at one physics step per frame with eight buses driving circles: their
// controllers, wheels, suspension rays and tyre solve, and the world step. Reported per bus.
void BM_EightBusesOneStep(benchmark::State& state) {
  engine::Log::SetConsoleEnabled(false);
  RegisterGameComponents();
  engine::Engine engine(OMNIBUS_BENCH_ASSETS);
  engine::Scene& scene = engine.NewScene("Bench");
  TrackGround(scene);
  const char* buses[] = {"CityBus", "Coach", "SchoolBus", "DoubleDecker", "Minibus"};
  std::vector<Car_Controller*> cars;
  for (int k = 0; k < 8; ++k) {
    auto original = engine::Template::Load(std::string("PlayerVehicles/") + buses[k % 5]);
    const engine::Vec3 at{(k % 4) * 40.0f - 60, 1.0f, (k / 4) * 60.0f - 30};
    engine::SceneObject* bus = scene.Instantiate(*original, at, engine::math::FromEuler({0, k * 45.0f, 0}));
    auto* car = bus->GetComponent<Car_Controller>();
    car->controllable = true;
    car->motorInput = 1;
    car->steerInput = k % 2 ? 0.4f : -0.4f;
    cars.push_back(car);
  }
  // Up to speed and turning before the clock starts.
  for (int frame = 0; frame < 300; ++frame) engine.Frame(engine::Time::kPhysicsStep);
  for (auto _ : state) engine.Frame(engine::Time::kPhysicsStep);
  // Seconds of one frame per bus (shown with its unit prefix, "u" for microseconds).
  state.counters["per_bus"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * static_cast<double>(cars.size()),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_EightBusesOneStep)->Unit(benchmark::kMicrosecond);

}  // namespace
