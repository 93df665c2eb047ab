#include <benchmark/benchmark.h>

#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"

namespace {

// A race's worth of vehicles: 20 boxes on four wheels each, driving and steering on flat
// ground, stepped 1000 times (20 s of race).
void BM_TwentyVehiclesThousandSteps(benchmark::State& state) {
  engine::Log::SetConsoleEnabled(false);
  engine::Engine engine(OMNIBUS_BENCH_ASSETS);
  for (auto _ : state) {
    state.PauseTiming();
    engine::Scene& scene = engine.NewScene("Bench");
    engine::SceneObject* ground = scene.CreateObject("Ground");
    ground->transform().localPosition = {0, -0.5f, 0};
    ground->AddComponent<engine::BoxCollider>()->size = {2000, 1, 2000};
    for (int k = 0; k < 20; ++k) {
      engine::SceneObject* root = scene.CreateObject("Vehicle" + std::to_string(k));
      root->transform().localPosition = {static_cast<float>(k % 5) * 6, 1.2f, static_cast<float>(k / 5) * 10};
      root->AddComponent<engine::BoxCollider>()->size = {2, 1, 4};
      root->AddComponent<engine::Rigidbody>()->mass = 1500 + 500 * k;
      const float mounts[4][3] = {{-0.9f, -0.5f, 1.5f}, {0.9f, -0.5f, 1.5f}, {-0.9f, -0.5f, -1.5f}, {0.9f, -0.5f, -1.5f}};
      for (int w = 0; w < 4; ++w) {
        engine::SceneObject* o = scene.CreateObject("Wheel", root);
        o->transform().localPosition = {mounts[w][0], mounts[w][1], mounts[w][2]};
        auto* wheel = o->AddComponent<engine::WheelCollider>();
        wheel->radius = 0.45f;
        wheel->suspensionSpring.spring = 60000 + 20000 * k;
        wheel->suspensionSpring.damper = 6000 + 1500 * k;
        wheel->motorTorque = w >= 2 ? 600 : 0;
        wheel->steerAngle = w < 2 ? 5.0f * (k % 3 - 1) : 0;
      }
    }
    engine::PhysicsWorld& world = *engine::PhysicsWorld::Of(scene);
    world.Sync();
    state.ResumeTiming();
    for (int step = 0; step < 1000; ++step) {
      world.StepPhysics(engine::Time::kPhysicsStep);
      world.DeliverContacts();
    }
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_TwentyVehiclesThousandSteps)->Unit(benchmark::kMillisecond);

}  // namespace
