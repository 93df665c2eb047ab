/*
 * Times the physics layer at three scales: whole world steps with wheeled vehicles, scene raycasts
 * against meshes and boxes, and bare ray against triangle tests. The first two build their scenes
 * through the engine and call Sync before measuring. The last two skip the engine and share one
 * fixture of triangles and rays, so that the engine's own test and Bullet's callback get identical
 * input and report the same number of items.
 */
#include <benchmark/benchmark.h>

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RayTriangle.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"

namespace {

// A race's worth of vehicles: 20 boxes on four wheels each, driving and steering on flat
// ground, stepped 1000 times (20 s of race).
void BM_TwentyVehiclesThousandSteps(benchmark::State& state) {
  engine::Log::SetConsoleEnabled(false);
  engine::Engine engine(OMNIBUS_BENCH_ASSETS);
  for (auto _ : state) {
    // The scene is rebuilt with the clock stopped, so each iteration steps the same starting
    // layout and only the 1000 steps are timed.
    state.PauseTiming();
    engine::Scene& scene = engine.NewScene("Bench");
    engine::SceneObject* ground = scene.CreateObject("Ground");
    ground->transform().localPosition = {0, -0.5f, 0};
    ground->AddComponent<engine::BoxCollider>()->size = {2000, 1, 2000};
    for (int k = 0; k < 20; ++k) {
      engine::SceneObject* root = scene.CreateObject("Vehicle" + std::to_string(k));
      // Five columns 6 m apart and four rows 10 m apart: k = 7 stands at x = 12, z = 10. The
      // division k / 5 is done in integers before the cast, which is what makes the rows.
      root->transform().localPosition = {static_cast<float>(k % 5) * 6, 1.2f, static_cast<float>(k / 5) * 10};
      root->AddComponent<engine::BoxCollider>()->size = {2, 1, 4};
      root->AddComponent<engine::Rigidbody>()->mass = 1500 + 500 * k;
      const float mounts[4][3] = {{-0.9f, -0.5f, 1.5f}, {0.9f, -0.5f, 1.5f}, {-0.9f, -0.5f, -1.5f}, {0.9f, -0.5f, -1.5f}};
      for (int w = 0; w < 4; ++w) {
        engine::SceneObject* o = scene.CreateObject("Wheel", root);
        o->transform().localPosition = {mounts[w][0], mounts[w][1], mounts[w][2]};
        auto* wheel = o->AddComponent<engine::WheelCollider>();
        wheel->radius = 0.45f;
        // Spring and damper grow with k as the mass does: the last vehicle, k = 19, has 11000 of
        // mass, a spring of 440000 and a damper of 34500.
        wheel->suspensionSpring.spring = 60000 + 20000 * k;
        wheel->suspensionSpring.damper = 6000 + 1500 * k;
        // Mounts 0 and 1 lie at z = 1.5 and steer, mounts 2 and 3 at z = -1.5 and drive. The steer
        // angle cycles through -5, 0 and 5 with k % 3.
        wheel->motorTorque = w >= 2 ? 600 : 0;
        wheel->steerAngle = w < 2 ? 5.0f * (k % 3 - 1) : 0;
      }
    }
    engine::PhysicsWorld& world = *engine::PhysicsWorld::Of(scene);
    // Syncing before the clock resumes keeps the cost of this call out of the figure.
    world.Sync();
    state.ResumeTiming();
    for (int step = 0; step < 1000; ++step) {
      world.StepPhysics(engine::Time::kPhysicsStep);
      world.DeliverContacts();
    }
  }
  // An item is one step of the whole world, not one vehicle.
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_TwentyVehiclesThousandSteps)->Unit(benchmark::kMillisecond);

// A ring of road 14 m wide between two rings of walls, as a track is built, with eight buses on
// it: each iteration casts what a race casts for them in one frame, four wheel rays a bus (1.5 m
// down) and seven sensor rays a bus (10 to 40 m ahead and aside).
void BM_RaceRaysOnARing(benchmark::State& state) {
  engine::Log::SetConsoleEnabled(false);
  engine::Engine engine(OMNIBUS_BENCH_ASSETS);
  engine::Scene& scene = engine.NewScene("Bench");
  constexpr int kPieces = 400;
  constexpr float kRadius = 200, kHalfRoad = 7, kTwoPi = 6.28318531f;
  std::vector<engine::Vec3> road, walls;
  std::vector<int> roadTriangles, wallTriangles;
  // One more ring of points than there are pieces. The last has k % kPieces = 0 and so repeats the
  // first exactly, which closes the ring without wrapping any index.
  for (int k = 0; k <= kPieces; ++k) {
    const float angle = kTwoPi * static_cast<float>(k % kPieces) / kPieces;
    const engine::Vec3 out{std::cos(angle), 0, std::sin(angle)};
    road.push_back(out * (kRadius - kHalfRoad));
    road.push_back(out * (kRadius + kHalfRoad));
    // Four wall points a step, in the order inner bottom, inner top, outer bottom, outer top, at
    // radii 192 and 208. The index arithmetic with w below relies on this order.
    for (const float radius : {kRadius - kHalfRoad - 1, kRadius + kHalfRoad + 1}) {
      walls.push_back(out * radius + engine::Vec3(0, -1, 0));
      walls.push_back(out * radius + engine::Vec3(0, 2, 0));
    }
  }
  for (int k = 0; k < kPieces; ++k) {
    const int r = 2 * k, w = 4 * k;
    // Inner points have even indices and outer ones odd. This winding makes the cross product of
    // each triangle's edges point up, towards the wheel rays' origins.
    roadTriangles.insert(roadTriangles.end(), {r, r + 2, r + 1, r + 1, r + 2, r + 3});
    // The inner wall faces out to the road, the outer one in.
    wallTriangles.insert(wallTriangles.end(), {w, w + 1, w + 4, w + 1, w + 5, w + 4});
    wallTriangles.insert(wallTriangles.end(), {w + 2, w + 6, w + 3, w + 3, w + 6, w + 7});
  }
  scene.CreateObject("Road")->AddComponent<engine::MeshCollider>()->SetMesh(road, roadTriangles);
  scene.CreateObject("Walls")->AddComponent<engine::MeshCollider>()->SetMesh(walls, wallTriangles);
  struct Bus {
    engine::Vec3 position, forward, right;
  };
  std::vector<Bus> buses;
  for (int k = 0; k < 8; ++k) {
    const float angle = kTwoPi * static_cast<float>(k) / 40;
    const engine::Vec3 out{std::cos(angle), 0, std::sin(angle)};
    // The quarter turn of the outward direction, along growing angle: out = (1, 0, 0) gives ahead
    // = (0, 0, 1).
    const engine::Vec3 ahead{-out.z, 0, out.x};
    // Neighbours are 9 degrees apart, about 31 m along the ring, and k % 3 spreads them over radii
    // 197, 200 and 203.
    Bus bus{out * (kRadius + static_cast<float>(k % 3 - 1) * 3) + engine::Vec3(0, 1.5f, 0), ahead, out};
    engine::SceneObject* o = scene.CreateObject("Bus" + std::to_string(k));
    o->transform().localPosition = bus.position;
    o->AddComponent<engine::BoxCollider>()->size = {2.5f, 3, 11};
    buses.push_back(bus);
  }
  // Once is enough, since nothing in the scene moves during the loop.
  engine::PhysicsWorld::Of(scene)->Sync();
  long long rays = 0;
  for (auto _ : state) {
    for (const Bus& bus : buses) {
      for (const float side : {-1.0f, 1.0f}) {
        for (const float along : {-4.0f, 4.0f}) {
          // The mount is at y = 1.5 - 0.9 = 0.6, so a ray of 1.5 m ends at -0.9 and passes through
          // the road at y = 0.
          const engine::Vec3 mount = bus.position + bus.right * side + bus.forward * along - engine::Vec3(0, 0.9f, 0);
          benchmark::DoNotOptimize(engine::Physics::Raycast(mount, {0, -1, 0}, 1.5f));
        }
      }
      // Six metres ahead of the centre, so that the sensor rays start outside the bus's own box.
      const engine::Vec3 eye = bus.position + bus.forward * 6.0f;
      // Aims and reaches are paired by index. A sideways part of 0.58 turns the ray by about 30
      // degrees.
      const engine::Vec3 aims[] = {bus.forward, bus.forward, bus.forward, glm::normalize(bus.forward + bus.right * 0.58f),
                                   glm::normalize(bus.forward - bus.right * 0.58f), bus.right, -bus.right};
      const float reaches[] = {40, 40, 40, 20, 20, 10, 10};
      for (int k = 0; k < 7; ++k) benchmark::DoNotOptimize(engine::Physics::Raycast(eye, aims[k], reaches[k]));
    }
    // Eight buses with 4 + 7 rays each. The count is written by hand and must follow any change to
    // the buses or the ray tables.
    rays += 8 * 11;
  }
  state.SetItemsProcessed(rays);
}
BENCHMARK(BM_RaceRaysOnARing);

}  // namespace

namespace {

// One wheel ray against the few road triangles under it, as the grids test them: the grids' own
// triangle test, and Bullet's triangle callback it gives the same answers as.
struct RoadTriangles {
  std::vector<btVector3> corners;  // three a triangle
  std::vector<std::pair<btVector3, btVector3>> rays;
  RoadTriangles() {
    for (int z = 0; z < 4; ++z) {
      for (int x = 0; x < 4; ++x) {
        // The height depends only on the grid indices, so neighbouring cells agree on their shared
        // corners and the surface has no gaps. It stays within 0.1 of y = 12.
        auto at = [](int i, int j) { return btVector3(500.0f + 2 * i, 12.0f + 0.1f * std::sin(1.3f * (i + 2 * j)), -800.0f + 2 * j); };
        const btVector3 a = at(x, z), b = at(x + 1, z), c = at(x, z + 1), d = at(x + 1, z + 1);
        for (const btVector3& v : {a, c, b, b, c, d}) corners.push_back(v);
      }
    }
    for (int k = 0; k < 64; ++k) {
      // The rays walk diagonally over the patch: the last, k = 63, starts at about x = 507.67, z =
      // -792.58, still inside the 8 m square. Each drops from y = 13 to 11.5 and so crosses the
      // surface.
      const btVector3 from(500.3f + 0.117f * k, 13.0f, -799.7f + 0.113f * k);
      rays.emplace_back(from, from + btVector3(0.01f * (k % 5), -1.5f, 0.01f * (k % 3)));
    }
  }
};

struct BulletTriangleHit : btTriangleRaycastCallback {
  BulletTriangleHit(const btVector3& from, const btVector3& to)
      : btTriangleRaycastCallback(from, to, kF_FilterBackfaces | kF_UseGjkConvexCastRaytest) {}
  // Bullet stores the returned value as the new m_hitFraction, so returning the fraction makes
  // later triangles count only if they are nearer.
  btScalar reportHit(const btVector3&, btScalar fraction, int, int) override { return fraction; }
};

void BM_WheelRayTrianglesOurTest(benchmark::State& state) {
  const RoadTriangles road;
  for (auto _ : state) {
    for (const auto& [from, to] : road.rays) {
      // The limit starts at the ray's full length and shrinks with each hit, leaving the nearest
      // one, or 1 on a miss. The fraction is read only after a hit.
      btScalar limit = 1, fraction;
      btVector3 normal;
      for (size_t t = 0; t < road.corners.size(); t += 3) {
        if (engine::physics_detail::RayMeetsTriangle(from, to, road.corners[t], road.corners[t + 1], road.corners[t + 2],
                                                     limit, fraction, normal)) {
          limit = fraction;
        }
      }
      benchmark::DoNotOptimize(limit);
    }
  }
  // 64 rays times 96 / 3 = 32 triangles make 2048 tests an iteration.
  state.SetItemsProcessed(state.iterations() * static_cast<long long>(road.rays.size() * road.corners.size() / 3));
}
BENCHMARK(BM_WheelRayTrianglesOurTest);

void BM_WheelRayTrianglesBulletCallback(benchmark::State& state) {
  const RoadTriangles road;
  // processTriangle takes a pointer to non-const corners, so the const fixture has to be copied.
  std::vector<btVector3> corners = road.corners;
  for (auto _ : state) {
    for (const auto& [from, to] : road.rays) {
      // A fresh callback per ray, because the hit fraction of the previous ray would otherwise cut
      // this one short.
      BulletTriangleHit ray(from, to);
      for (size_t t = 0; t < corners.size(); t += 3) ray.processTriangle(&corners[t], 0, static_cast<int>(t / 3));
      benchmark::DoNotOptimize(ray.m_hitFraction);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long long>(road.rays.size() * road.corners.size() / 3));
}
BENCHMARK(BM_WheelRayTrianglesBulletCallback);

}  // namespace
