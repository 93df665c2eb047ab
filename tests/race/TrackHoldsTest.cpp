#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Layers.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "input/PlayerControl.h"
#include "race/RaceManager.h"
#include "race/Statistics.h"
#include "race/TrackBuilder.h"
#include "support/GameTest.h"
#include "vehicles/Car_Controller.h"

namespace {

using engine::SceneObject;
using engine::Vec3;
using RaceType = RaceManager::RaceType;

constexpr float kStep = 0.02f;

const SceneObject& RootOf(const SceneObject& part) {
  const SceneObject* at = &part;
  while (at->parent()) at = at->parent();
  return *at;
}

// The shipped race scene with its buses on the grid, the countdown held, so a test moves the
// buses itself. One frame per physics step.
class TrackHoldsTest : public testing_support::GameTest {
 protected:
  RaceManager& LoadRace(RaceType type) {
    engine().LoadScene("GamePlay 1");
    RaceManager::instance->_raceType = type;
    SetFrameTime(kStep);
    RunFrames(2);
    RaceManager& race = *RaceManager::instance;
    race.StopAllSequences();
    return race;
  }

  static void Place(SceneObject& bus, Vec3 at, Vec3 heading, float speed) {
    const engine::Quat rotation = engine::math::LookRotation(glm::normalize(heading));
    auto* body = bus.GetComponent<engine::Rigidbody>();
    body->SetVelocity(rotation * engine::math::kForward * speed);
    body->SetAngularVelocity(Vec3(0));
    body->MovePosition(at);
    body->MoveRotation(rotation);
    bus.transform().SetPositionAndRotation(at, rotation);
  }

  std::vector<Statistics*> Racers() { return scene().FindComponents<Statistics>(); }
};

// Head on (90 degrees) is where a bus would go through a wall, a glancing blow (25) where it
// would ride up one. Every 120 m of every layout, on both sides, at nitro's top speed, flat out.
TEST_F(TrackHoldsTest, ABusOnNitroDrivenIntoEveryBarrierStaysOnTheTrack) {
  const unsigned ground = engine::Layers::Mask(engine::Layers::NameToLayer("Ground"));
  for (const RaceType type : {RaceType::Circuit, RaceType::LapKnockout, RaceType::TimeTrial, RaceType::SpeedTrap}) {
    SCOPED_TRACE(static_cast<int>(type));
    LoadRace(type);
    const TrackBuilder* track = scene().FindComponent<TrackBuilder>();
    ASSERT_NE(track, nullptr);
    SceneObject* bus = scene().FindWithTag("Player");
    ASSERT_NE(bus, nullptr);
    for (Statistics* racer : Racers()) {
      if (&racer->object() != bus) scene().Destroy(&racer->object());
    }
    bus->GetComponent<PlayerControl>()->SetEnabled(false);
    auto* car = bus->GetComponent<Car_Controller>();
    RunFrames(1);
    car->controllable = true;

    const std::vector<Vec3> line = track->Resampled(1.0f);
    int runs = 0;
    for (size_t k = 0; k + 1 < line.size(); k += 120) {
      const Vec3 at = track->transform().TransformPoint(line[k]);
      const Vec3 along = glm::normalize(track->transform().TransformPoint(line[k + 1]) - at);
      const Vec3 right = glm::cross(engine::math::kUp, along);
      for (const float side : {-1.0f, 1.0f}) {
        for (const float degrees : {90.0f, 25.0f}) {
          SCOPED_TRACE("at " + std::to_string(k) + " m, side " + std::to_string(side) + ", " +
                       std::to_string(degrees) + " degrees");
          const float a = glm::radians(degrees);
          car->nitroCapacity = 1;
          car->motorInput = 1;
          car->usingNitro = true;
          const float speed = (car->topSpeed + car->nitroAddedSpeed) / 2.237f;
          Place(*bus, at + Vec3(0, 0.1f, 0), along * std::cos(a) + right * (side * std::sin(a)), speed);
          Vec3 before = bus->transform().position();
          bool crossed = false;
          for (int step = 0; step < 100 && !crossed; ++step) {
            RunFrames(1);
            const Vec3 now = bus->transform().position();
            const Vec3 move = now - before;
            const float length = glm::length(move);
            if (length > 1e-3f) {
              // The bus's middle passed a wall's face this step: through or over it.
              const auto hit = engine::Physics::Raycast(before + Vec3(0, 1.5f, 0), move / length, length, ground);
              crossed = hit && hit->object->name.starts_with("Barrier");
            }
            ASSERT_GT(now.y, -1.0f);
            ASSERT_LT(now.y, track->barrierWallHeight) << "over the wall";
            before = now;
          }
          EXPECT_FALSE(crossed);
          ++runs;
        }
      }
    }
    EXPECT_GE(runs, 40);
  }
}

// Back on the route means on a node's spot, on its wheels and facing the next node.
TEST_F(TrackHoldsTest, ABusPushedOffTheWorldIsBackOnTheRouteWithinTwoSeconds) {
  struct Case {
    const char* name;
    Vec3 offset;  // from the racer's last passed node
    Vec3 velocity;
  };
  const Case cases[] = {
      {"far out on the grass", {150, 0.5f, 0}, {0, 0, 0}},
      {"past the edge of the ground", {4000, 0.5f, 0}, {20, 0, 0}},
      {"through the ground under the road", {0, -5, 0}, {0, -2, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RaceManager& race = LoadRace(RaceType::Circuit);
    race.StartRace();
    Statistics* racer = nullptr;
    for (Statistics* r : Racers()) {
      if (!r->object().CompareTag("Player")) racer = r;
    }
    ASSERT_NE(racer, nullptr);
    SceneObject& bus = racer->object();
    const SceneObject* node = racer->lastPassedNode.get();
    ASSERT_NE(node, nullptr);
    Place(bus, node->transform().position() + c.offset, {1, 0, 0}, 0);
    bus.GetComponent<engine::Rigidbody>()->SetVelocity(c.velocity);

    bool back = false;
    int step = 0;
    for (; step < 100 && !back; ++step) {
      RunFrames(1);
      const Vec3 position = bus.transform().position();
      for (size_t k = 0; k < racer->path.size() && !back; ++k) {
        const Vec3 node = racer->path[k]->transform().position();
        const Vec3 way = glm::normalize(racer->path[(k + 1) % racer->path.size()]->transform().position() - node);
        const Vec3 fromNode = position - node;
        back = glm::length(Vec3(fromNode.x, 0, fromNode.z)) < 8 && std::abs(fromNode.y) < 1 &&
               bus.transform().up().y > 0.99f && glm::dot(bus.transform().forward(), way) > 0.99f;
      }
    }
    EXPECT_TRUE(back) << "still off the route after " << step * kStep << " s: at " << bus.transform().position().x << ", "
                      << bus.transform().position().y << ", " << bus.transform().position().z << ", node "
                      << racer->lastPassedNode->name << ", up " << bus.transform().up().y;
  }
}

// A respawn onto a node another bus stands on: the respawned bus lands beside or ahead of it,
// and once both collide again (after the ignore-collision time) both stand upright and apart.
TEST_F(TrackHoldsTest, ARespawnOntoATakenNodeLeavesBothBusesUprightAndApart) {
  RaceManager& race = LoadRace(RaceType::Circuit);
  race.raceStarted = true;  // respawns allowed, the buses still held on the brakes
  const std::vector<Statistics*> racers = Racers();
  ASSERT_GE(racers.size(), 2u);
  SceneObject& parked = racers[0]->object();
  SceneObject& respawned = racers[1]->object();
  const std::vector<engine::Ref<SceneObject>>& path = racers[0]->path;
  SceneObject* node = path[10].get();
  const Vec3 way = path[11]->transform().position() - node->transform().position();
  Place(parked, node->transform().position() + Vec3(0, 0.1f, 0), way, 0);
  RunSeconds(1);

  race.RespawnRacer(&respawned, node, 3);
  RunSeconds(5);
  const auto* hull = parked.GetComponentInChildren<engine::BoxCollider>();
  ASSERT_NE(hull, nullptr);
  for (const SceneObject* bus : {&parked, &respawned}) {
    SCOPED_TRACE(bus->name);
    EXPECT_GT(bus->transform().up().y, 0.98f) << "on its wheels";
  }
  const Vec3 local = parked.transform().InverseTransformPoint(respawned.transform().position());
  EXPECT_TRUE(std::abs(local.x) > hull->size.x || std::abs(local.z) > hull->size.z)
      << "the two hulls overlap: " << local.x << ", " << local.z;
  EXPECT_LT(glm::distance(parked.transform().position(), node->transform().position()), 1.0f) << "not pushed away";
}

// A respawned bus passes through the others for the ignore-collision time, then every part goes
// back to the layer it came with: the hull to the racers' layer, the cab and the driver to the
// one the mirror leaves out. A second request on the way keeps the layers from before the first,
// and a bus knocked out on the way stays out of the others' way.
TEST_F(TrackHoldsTest, ARespawnedBusGetsEachPartsOwnLayerBackAfterPassingThrough) {
  RaceManager& race = LoadRace(RaceType::Circuit);
  race.raceStarted = true;
  const std::vector<Statistics*> racers = Racers();
  ASSERT_GE(racers.size(), 3u);
  const int ignoring = engine::Layers::NameToLayer("IgnoreCollision");
  const auto layers = [](const SceneObject& bus) {
    std::vector<std::pair<std::string, int>> parts;
    for (const SceneObject* part : bus.Descendants(true)) parts.emplace_back(part->Path(), part->layer);
    return parts;
  };
  const auto everyPartOn = [&](const SceneObject& bus, int layer) {
    for (const auto& [path, on] : layers(bus)) {
      if (on != layer) return testing::AssertionFailure() << path << " is on layer " << on;
    }
    return testing::AssertionSuccess();
  };

  const auto opponent = std::find_if(racers.begin(), racers.end(),
                                     [](const Statistics* r) { return !r->object().CompareTag("Player"); });
  ASSERT_NE(opponent, racers.end());
  SceneObject& bus = (*opponent)->object();
  const auto own = layers(bus);
  ASSERT_TRUE(bus.Find("Cab") && bus.Find("Hull"));
  ASSERT_NE(bus.Find("Cab")->layer, bus.Find("Hull")->layer) << "the bus keeps its parts on two layers";
  SceneObject* node = racers[0]->path[10].get();

  race.RespawnRacer(&bus, node, 3);
  RunSeconds(1);
  EXPECT_TRUE(everyPartOn(bus, ignoring));
  race.RespawnRacer(&bus, node, 3);
  RunSeconds(2.5);  // the first pass-through is over, the second runs on
  EXPECT_EQ(layers(bus), own);
  RunSeconds(1);
  EXPECT_EQ(layers(bus), own);

  race.RespawnRacer(&bus, node, 3);
  RunSeconds(1);
  race.KnockoutRacer(bus.GetComponent<Statistics>());
  RunSeconds(3);
  EXPECT_TRUE(everyPartOn(bus, ignoring));
}

// Before the start the chase view stands over the bus behind: nothing comes between it and the
// player's bus, wherever on the grid the player starts, and the player's marker is in view.
TEST_F(TrackHoldsTest, TheGridViewSeesThePlayersBusAndItsMarker) {
  for (int rank = 1; rank <= 6; ++rank) {
    SCOPED_TRACE("grid position " + std::to_string(rank));
    engine().LoadScene("GamePlay 1");
    RaceManager& race = *RaceManager::instance;
    race._raceType = RaceType::Circuit;
    race.totalRacers = 6;
    race._playerSpawnPosition = RaceManager::PlayerSpawnPosition::Selected;
    race.playerStartRank = rank;
    SetFrameTime(1.0f / 60);
    RunSeconds(2.5);  // the camera has settled; the countdown has not released anyone
    ASSERT_FALSE(race.raceStarted);
    SceneObject* bus = scene().FindWithTag("Player");
    SceneObject* view = scene().FindPath("Cameras/Player Camera");
    ASSERT_TRUE(bus && view);
    const Vec3 eye = view->transform().position();
    const Vec3 target = bus->transform().position() + Vec3(0, 1.5f, 0);
    const auto hit = engine::Physics::Raycast(eye, glm::normalize(target - eye), glm::distance(eye, target) + 5);
    ASSERT_TRUE(hit);
    EXPECT_EQ(&RootOf(*hit->object), bus) << "the view hits " << RootOf(*hit->object).name << " first";

    const auto* camera = view->GetComponent<engine::Camera>();
    const SceneObject* marker = scene().Find("PlayerPointer(Clone)");
    ASSERT_TRUE(camera && marker);
    const Vec3 onScreen = camera->WorldToViewportPoint(marker->transform().position());
    EXPECT_TRUE(onScreen.z > 0 && onScreen.x > 0.1f && onScreen.x < 0.9f && onScreen.y > 0.1f && onScreen.y < 0.9f)
        << "marker at " << onScreen.x << ", " << onScreen.y;
    // Just over the bus's own roof, not floating high over the pack.
    float roof = -INFINITY;
    for (const SceneObject* part : bus->Descendants(false)) {
      if (const auto* renderer = part->GetComponent<engine::MeshRenderer>()) roof = std::max(roof, renderer->bounds().max().y);
    }
    const float over = marker->transform().position().y - roof;
    EXPECT_TRUE(over > 0.9f && over < 2) << "marker " << over << " m over the roof";
  }
}

}  // namespace
