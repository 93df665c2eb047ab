/*
 * Soaks the bus physics in ten simulated minutes of random driving and checks that the run repeats
 * exactly. Drive seeds its random sources, builds the hills, steps one frame at a time and samples
 * a pose every half second, stopping early if a value is no longer finite or the centre of mass
 * sinks into the terrain. The test calls Drive in two fresh scenes and compares the two pose
 * lists, so state leaking from one run into the next shows up as a divergence.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/PerlinNoise.h"
#include "engine/core/Random.h"
#include "engine/physics/Terrain.h"
#include "engine/physics/TerrainCollider.h"
#include "vehicles/BusTestScene.h"

namespace {

using vehicles_test::BusTest;

// Equality is exact, with no tolerance, so the smallest drift between two runs counts as a
// difference.
struct Pose {
  engine::Vec3 position;
  engine::Quat rotation;
  friend bool operator==(const Pose&, const Pose&) = default;
};

class CarSoakTest : public BusTest {
 protected:
  // Rolling hills, 600 m square around the origin, up to 8 m high.
  engine::Terrain* Hills() {
    engine::SceneObject* field = Create("Hills");
    field->transform().localPosition = {-300, -4, -300};
    auto* terrain = field->AddComponent<engine::Terrain>();
    terrain->size = {600, 8, 600};
    // 129 samples span 128 gaps, 600 / 128 = 4.69 m each, pushed row by row with x running
    // fastest.
    const int n = 129;
    std::vector<float> heights;
    for (int z = 0; z < n; ++z) {
      for (int x = 0; x < n; ++x) heights.push_back(engine::PerlinNoise(x * 0.08f, z * 0.08f));
    }
    terrain->SetHeights(n, std::move(heights));
    field->AddComponent<engine::TerrainCollider>();
    return terrain;
  }

  // Ten minutes of a driver mashing random controls, kept on the hills by a leash that
  // steers back towards the middle. Returns the bus's pose every half second.
  std::vector<Pose> Drive(const char* bus) {
    engine::Random::Global().Seed(7);
    engine::Terrain* terrain = Hills();
    Car_Controller* car = Bus({0, terrain->SampleHeight({0, 0, 0}) + 0.5f, 0}, 0, bus);
    car->enableNitro = true;
    // The driver has its own generator, so numbers the simulation draws from the global one cannot
    // shift the inputs.
    engine::Random driver(42);
    std::vector<Pose> poses;
    for (int frame = 0; frame < 10 * 60 * 50; ++frame) {
      if (frame % 25 == 0) {
        car->motorInput = driver.Value() < 0.75f ? driver.Value() : 0;
        car->brakeInput = driver.Value() < 0.2f ? driver.Value() : 0;
        car->handbrakeInput = driver.Value() < 0.1f ? 1 : 0;
        car->steerInput = driver.Range(-1.0f, 1.0f);
        car->usingNitro = driver.Value() < 0.2f;
        const engine::Vec3 p = Position(car);
        // Past 180 m, well inside the 300 m edge, full lock towards the origin replaces the random
        // steering until the next choice 25 frames later.
        if (glm::length(engine::Vec3(p.x, 0, p.z)) > 180) {
          const engine::Vec3 home = car->transform().InverseTransformDirection(-p);
          car->steerInput = home.x > 0 ? 1.0f : -1.0f;
          car->brakeInput = 0;
        }
      }
      RunFrames(1);

      const engine::Rigidbody& body = Body(car);
      const engine::Vec3 p = Position(car);
      const engine::Quat q = car->transform().rotation();
      const engine::Vec3 v = body.velocity();
      const bool finite = std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z) && std::isfinite(q.w) &&
                          std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(v.x) &&
                          std::isfinite(v.y) && std::isfinite(v.z) && std::isfinite(car->currentSpeed);
      // This must come before the ground check, because a comparison with NaN is false and would
      // pass there.
      if (!finite) {
        ADD_FAILURE() << "not a number at frame " << frame;
        break;
      }
      const engine::Vec3 centre = body.worldCenterOfMass();
      if (centre.y < terrain->SampleHeight(centre) - 0.05f) {
        ADD_FAILURE() << "through the ground at frame " << frame << ": " << centre.y << " below "
                      << terrain->SampleHeight(centre);
        break;
      }
      // Frame 24 closes the first half second, so 30000 frames give 1200 poses and pose k belongs
      // to (k + 1) * 0.5 s.
      if (frame % 25 == 24) poses.push_back({p, q});
    }
    return poses;
  }
};

TEST_F(CarSoakTest, TenMinutesOfRandomDrivingOnHillsStayFiniteAboveGroundAndRepeatExactly) {
  for (const char* bus : {"PlayerVehicles/CityBus"}) {
    SCOPED_TRACE(bus);
    engine().NewScene("First");
    const std::vector<Pose> first = Drive(bus);
    engine().NewScene("Second");
    const std::vector<Pose> second = Drive(bus);
    ASSERT_EQ(first.size(), 1200u);
    ASSERT_EQ(second.size(), first.size());
    for (size_t k = 0; k < first.size(); ++k) {
      ASSERT_EQ(first[k], second[k]) << "diverged by " << (k + 1) * 0.5f << " s";
    }
    // The run went somewhere: the driver did not sit still for ten minutes.
    float travelled = 0;
    // Straight lines between samples never exceed the real path, so this sum is a lower bound.
    for (size_t k = 1; k < first.size(); ++k) travelled += glm::length(first[k].position - first[k - 1].position);
    EXPECT_GT(travelled, 500);
  }
}

}  // namespace
