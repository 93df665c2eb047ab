/*
 * Measures what one forward slipstream ray costs per bus, with and without a cheap test in front
 * of it. A shared fixture builds the scene, lets it run for a second and keeps pointers to the
 * controllers of the buses. The two benchmarks then walk that list, and since neither steps the
 * engine inside the timed loop, each iteration asks the same questions of a field that stands
 * still. The game's components are registered before the fixture is built, because it loads bus
 * templates.
 */
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "GameComponents.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "vehicles/Car_Controller.h"
#include "vehicles/RacerReach.h"

namespace {

// Eight buses standing 40 m apart on a flat ground, each asking about the 20 m ray ahead of
// it that the slipstream casts: by the ray itself, or first by the racers' spheres, which
// rule out nearly every ray in a spread-out field.
struct SlipstreamField {
  SlipstreamField() : engine(OMNIBUS_BENCH_ASSETS) {
    engine::Log::SetConsoleEnabled(false);
    engine::Scene& scene = engine.NewScene("Bench");
    auto* ground = scene.CreateObject("Ground")->AddComponent<engine::BoxCollider>();
    ground->size = {1000, 2, 1000};
    // The box is 2 m high, so a centre at -1 puts its top face at y = 0.
    ground->center = {0, -1, 0};
    const char* buses[] = {"CityBus", "Coach", "SchoolBus", "DoubleDecker", "Minibus"};
    for (int k = 0; k < 8; ++k) {
      auto original = engine::Template::Load(std::string("PlayerVehicles/") + buses[k % 5]);
      // Integer division and remainder make two rows of four: k = 5 gives x = 1 * 40 - 60 = -20
      // and z = 1 * 40 - 20 = 20.
      const engine::Vec3 at{(k % 4) * 40.0f - 60, 0.5f, (k / 4) * 40.0f - 20};
      engine::SceneObject* bus = scene.Instantiate(*original, at, engine::math::FromEuler({0, k * 45.0f, 0}));
      cars.push_back(bus->GetComponent<Car_Controller>());
    }
    for (int frame = 0; frame < 50; ++frame) engine.Frame(engine::Time::kPhysicsStep);
  }
  engine::Vec3 Origin(const Car_Controller& car) const {
    return car.transform().position() + engine::Vec3(0, car.slipstreamRayHeight, 0);
  }

  engine::Engine engine;
  std::vector<Car_Controller*> cars;
};

void BM_SlipstreamRayAlways(benchmark::State& state) {
  RegisterGameComponents();
  SlipstreamField field;
  for (auto _ : state) {
    for (Car_Controller* car : field.cars) {
      benchmark::DoNotOptimize(engine::Physics::Raycast(field.Origin(*car), car->transform().forward(),
                                                        car->slipstreamRayLength, engine::Physics::kAllLayers,
                                                        false, car->rigid.get()));
    }
  }
  // Rate and invert together turn the count into seconds per ray: elapsed time divided by
  // iterations times buses.
  state.counters["per_ray"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * static_cast<double>(field.cars.size()),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SlipstreamRayAlways)->Unit(benchmark::kMicrosecond);

void BM_SlipstreamRayOnlyNearARacer(benchmark::State& state) {
  RegisterGameComponents();
  SlipstreamField field;
  for (auto _ : state) {
    for (Car_Controller* car : field.cars) {
      const engine::Vec3 origin = field.Origin(*car);
      const engine::Vec3 forward = car->transform().forward();
      if (RacerReach::MayMeetRacer(car->scene(), car->object(), origin, forward, car->slipstreamRayLength)) {
        benchmark::DoNotOptimize(engine::Physics::Raycast(origin, forward, car->slipstreamRayLength,
                                                          engine::Physics::kAllLayers, false, car->rigid.get()));
      } else {
        // The branch without a ray still pays for CatchUp, so that cost stays in the measured
        // time.
        engine::Physics::CatchUp();
      }
    }
  }
  state.counters["per_ray"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * static_cast<double>(field.cars.size()),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SlipstreamRayOnlyNearARacer)->Unit(benchmark::kMicrosecond);

}  // namespace
