/*
 * Drives real bus templates with the physics running and judges the outcome: laps finished,
 * distance from the line, speed, recovery from a wall and repeatability. A test lays the circuit
 * with Track, spawns its buses, runs one frame, makes them controllable and then samples their
 * state as time passes. Results are bounds rather than exact values, except where two runs with
 * one seed are compared.
 */
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "ai/AiTestScene.h"
#include "ai/Brakezone.h"
#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "race/ProgressTracker.h"
#include "race/RaceTestScene.h"
#include "race/WaypointCircuit.h"

namespace ai_test {
namespace {

using engine::Vec3;

// Real opponent buses from their templates on flat ground, driven by the AI around a
// stadium-shaped circuit through their progress trackers.
class OpponentDrivingTest : public AiTest {
 protected:
  // Builds everything in the current scene and points circuit and manager at it, so it has to run
  // again after each NewScene and before a bus is spawned.
  void Track() {
    engine::SceneObject* ground = Create("Ground");
    auto* box = ground->AddComponent<engine::BoxCollider>();
    box->size = {600, 2, 600};
    // The box is 2 thick and centred 1 below the origin, which puts its top at y = 0, level with
    // the route's nodes.
    box->center = {0, -1, 0};
    // Two 150 m straights joined by bends of 50 m radius, anticlockwise seen from above.
    std::vector<Vec3> nodes;
    for (int k = 0; k < 6; ++k) nodes.push_back({50, 0, -75 + 30.0f * k});
    for (int k = 0; k <= 8; ++k) {
      // Steps of 22.5 degrees: k = 4 gives a quarter turn and the far point of the bend, (0, 0,
      // 125).
      const float a = 3.14159265f * k / 8;
      nodes.push_back({50 * std::cos(a), 0, 75 + 50 * std::sin(a)});
    }
    for (int k = 1; k < 6; ++k) nodes.push_back({-50, 0, 75 - 30.0f * k});
    // Ends at k = 7, because 8 would complete the turn and land on the first node, (50, 0, -75),
    // again.
    for (int k = 0; k < 8; ++k) {
      const float a = 3.14159265f * (1 + k / 8.0f);
      nodes.push_back({50 * std::cos(a), 0, -75 + 50 * std::sin(a)});
    }
    circuit = race_test::MakeCircuit(scene(), nodes);
    manager = Race();
    manager->totalLaps = 1;
  }

  // Returns null when the template is missing. ASSERT macros only work in functions that return
  // void, so the failure is recorded with EXPECT and the caller has to check the pointer.
  Car_Controller* Opponent(const std::string& name, const Vec3& position) {
    auto original = engine::Template::Load("Opponents/" + name);
    EXPECT_TRUE(original);
    if (!original) return nullptr;
    engine::SceneObject* bus = scene().Instantiate(*original, position, engine::math::FromEuler({0, 0, 0}));
    auto* car = bus->GetComponent<Car_Controller>();
    bus->GetComponent<Statistics>()->SetEnabled(false);
    RunFrames(1);  // the bus starts held, as on a grid; release it
    car->controllable = true;
    return car;
  }

  // Measures on the ground plane against points 1 m apart. The nearest point can be half a metre
  // off along the route, so 3 m to the side of a straight reads as 3.04 at most.
  float DistanceFromLine(const Vec3& position) {
    float nearest = 1e9f;
    for (float d = 0; d < circuit->Length(); d += 1) {
      const Vec3 on = circuit->GetRoutePoint(d).position;
      nearest = std::min(nearest, glm::length(Vec3(position.x - on.x, 0, position.z - on.z)));
    }
    return nearest;
  }

  WaypointCircuit* circuit = nullptr;
  RaceManager* manager = nullptr;
};

TEST_F(OpponentDrivingTest, EveryOpponentBusLapsTheCircuitOnTheRoad) {
  for (const std::string name : {"CityBus", "Coach", "SchoolBus", "DoubleDecker", "Minibus"}) {
    SCOPED_TRACE(name);
    // Each bus gets a scene of its own, which is why the circuit is laid inside the loop.
    engine().NewScene("Laps");
    Track();
    Car_Controller* car = Opponent(name, {50, 0.2f, -60});
    ASSERT_TRUE(car);
    auto* tracker = car->object().GetComponent<ProgressTracker>();
    auto* ai = car->object().GetComponent<OpponentControl>();
    ASSERT_TRUE(tracker && ai);

    float widest = 0;
    float fastest = 0;
    float lapAt = 0;
    // State is sampled once a second, and lapAt stays 0 until the lap is done, which also ends the
    // loop. The route is about 300 + 314 m, so 90 s asks for an average near 7 m/s.
    for (int second = 1; second <= 90 && lapAt == 0; ++second) {
      RunSeconds(1);
      const Vec3 at = car->transform().position();
      ASSERT_TRUE(std::isfinite(at.x) && std::isfinite(at.y) && std::isfinite(at.z));
      widest = std::max(widest, DistanceFromLine(at));
      fastest = std::max(fastest, car->currentSpeed);
      // Relies on progressDistance growing past the circuit's length instead of starting again at
      // 0.
      if (tracker->progressDistance >= circuit->Length()) lapAt = static_cast<float>(second);
    }
    EXPECT_GT(lapAt, 0) << "a lap of " << circuit->Length() << " m within 90 s";
    EXPECT_LT(widest, 7) << "stays on a road of 7 m either side of the line";
    EXPECT_GT(fastest, 0.5f * car->topSpeed);
    // The up vector's height is the cosine of the tilt, so 0.9 allows about 26 degrees.
    EXPECT_GT(car->transform().up().y, 0.9f) << "upright";
  }
}

TEST_F(OpponentDrivingTest, ABrakeZoneSlowsTheRealBusToItsSpeed) {
  Track();
  // The back straight's end, before the bend.
  engine::SceneObject* zone = Trigger("Brakezone", {50, 2, 60}, {20, 6, 30});
  // The zone covers z = 45 to 75, which leaves the bus 135 m from its start at -90 to gain speed.
  zone->AddComponent<Brakezone>()->targetSpeed = 25;
  Car_Controller* car = Opponent("Coach", {50, 0.2f, -90});
  ASSERT_TRUE(car);
  auto* ai = car->object().GetComponent<OpponentControl>();
  ai->difficulty = OpponentControl::AiDifficulty::Hard;
  float before = 0;
  float leaving = -1;
  for (int frame = 0; frame < 50 * 30 && leaving < 0; ++frame) {
    // The zone is read before and after the frame. Off both times means open road and counts
    // towards the top speed; on and then off is the exit, whose speed is kept and ends the loop.
    const bool inside = ai->brakezone;
    RunFrames(1);
    if (!inside && !ai->brakezone) before = std::max(before, car->currentSpeed);
    if (inside && !ai->brakezone) leaving = car->currentSpeed;
  }
  EXPECT_GT(before, 40) << "at speed on the straight";
  ASSERT_GE(leaving, 0) << "drove through the zone";
  EXPECT_LE(leaving, 28);
}

TEST_F(OpponentDrivingTest, ABusThatDrivesIntoAWallBacksAwayFromIt) {
  Track();
  Block("Wall", {50, 0, -40}, false, {20, 4, 1});
  Car_Controller* car = Opponent("Coach", {50, 0.2f, -60});
  ASSERT_TRUE(car);
  auto* ai = car->object().GetComponent<OpponentControl>();

  float furthest = -1e9f;  // before reversing
  // Still at its huge start value until the first reversing frame, so it also tells whether the
  // bus has reversed at all. From then on furthest is frozen, and a second run at the wall does
  // not count.
  float backedTo = 1e9f;   // while reversing
  for (int frame = 0; frame < 50 * 12; ++frame) {
    RunFrames(1);
    const float z = car->transform().position().z;
    if (ai->reverse) {
      backedTo = std::min(backedTo, z);
    } else if (backedTo > 1e8f) {
      furthest = std::max(furthest, z);
    }
  }
  ASSERT_LT(backedTo, 1e8f) << "it reversed";
  // The position is the bus's origin, not its nose, so the limit of -46 leaves 6 m for the part in
  // front of it.
  EXPECT_LT(furthest, -40 - 6) << "the wall held it";
  EXPECT_GT(furthest - backedTo, 1) << "backed at least a metre away";
}

TEST_F(OpponentDrivingTest, APackOfBusesInAColumnAllLapWithoutPilingUp) {
  Track();
  const std::vector<std::string> names = {"Minibus", "Coach", "CityBus", "SchoolBus"};
  std::vector<Car_Controller*> cars;
  for (size_t k = 0; k < names.size(); ++k) {
    auto original = engine::Template::Load("Opponents/" + names[k]);
    ASSERT_TRUE(original);
    // Even places start at x = 54 and odd ones at 46, 4 m either side of the line, with 16 m
    // between rows: z = -60, -76, -92 and -108.
    engine::SceneObject* bus =
        scene().Instantiate(*original, {k % 2 ? 46.0f : 54.0f, 0.2f, -60 - 16.0f * k}, engine::math::FromEuler({0, 0, 0}));
    bus->GetComponent<Statistics>()->SetEnabled(false);
    cars.push_back(bus->GetComponent<Car_Controller>());
  }
  RunFrames(1);
  // Released together after one shared frame, so no bus gets a head start.
  for (Car_Controller* car : cars) car->controllable = true;

  std::vector<float> lapAt(cars.size(), 0);
  // Runs the full 120 s even when all have lapped, so a bus that topples after its lap still fails
  // the upright check.
  for (int second = 1; second <= 120; ++second) {
    RunSeconds(1);
    for (size_t k = 0; k < cars.size(); ++k) {
      const Vec3 at = cars[k]->transform().position();
      ASSERT_TRUE(std::isfinite(at.x) && std::isfinite(at.z)) << names[k];
      const float progress = cars[k]->object().GetComponent<ProgressTracker>()->progressDistance;
      if (lapAt[k] == 0 && progress >= circuit->Length()) lapAt[k] = static_cast<float>(second);
    }
  }
  for (size_t k = 0; k < cars.size(); ++k) {
    SCOPED_TRACE(names[k]);
    EXPECT_GT(lapAt[k], 0) << "a lap within 120 s";
    EXPECT_GT(cars[k]->transform().up().y, 0.9f) << "upright";
  }
}

TEST_F(OpponentDrivingTest, TheSameSeedDrivesTheSameLineAndAnotherSeedAnother) {
  const auto drive = [&](uint64_t seed) {
    // Seeded before the scene is built, so that draws made while the bus is set up repeat as well.
    engine::Random::Global().Seed(seed);
    engine::Time::Reset();  // the wander follows the clock since the game started
    engine().NewScene("Seeded");
    Track();
    Car_Controller* car = Opponent("CityBus", {50, 0.2f, -60});
    RunSeconds(15);
    // If the bus fails to load, all three runs give the origin and the last check fails.
    return car ? car->transform().position() : Vec3(0);
  };
  const Vec3 first = drive(11);
  const Vec3 again = drive(11);
  const Vec3 other = drive(12);
  // No tolerance: the same seed must repeat the run exactly, while a new seed need only move the
  // bus by more than 1 cm.
  EXPECT_EQ(first, again);
  EXPECT_GT(glm::length(first - other), 0.01f);
}

TEST_F(OpponentDrivingTest, ThePlayersBusDrivenByTheAiUsesItsOwnRaisedSensors) {
  Track();
  // Loaded here and not through Opponent, which reads from another folder and switches the record
  // off.
  auto original = engine::Template::Load("PlayerVehicles/Coach");
  ASSERT_TRUE(original);
  engine::SceneObject* bus = scene().Instantiate(*original, {50, 0.2f, -60}, engine::math::FromEuler({0, 0, 0}));
  auto* ai = bus->GetComponent<OpponentControl>();
  ASSERT_TRUE(ai);
  EXPECT_FALSE(ai->enabled()) << "the player drives at first";
  auto* car = bus->GetComponent<Car_Controller>();
  auto* stats = bus->GetComponent<Statistics>();
  RunFrames(1);
  car->controllable = true;
  stats->AIMode();
  // AIMode must switch on the driver the template already carries. A second one added beside it
  // would make this 2 and would not have the template's sensor height.
  EXPECT_EQ(bus->GetComponents<OpponentControl>().size(), 1u);
  ASSERT_TRUE(ai->enabled());
  EXPECT_GT(ai->sensorHeight, 1);
  float mostThrottle = 0;
  for (int frame = 0; frame < 600; ++frame) {
    RunFrames(1);
    // The peak is kept because the throttle may well be closed on the last frame.
    mostThrottle = std::max(mostThrottle, ai->throttle);
  }
  EXPECT_GT(bus->transform().position().z, -60 + 20) << "under way";
  EXPECT_GT(mostThrottle, 0) << "the AI opened the throttle";
}

}  // namespace
}  // namespace ai_test
