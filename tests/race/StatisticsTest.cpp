/*
 * Exercises the per-racer record: wrong-way detection, respawning, node and lap counting, speed
 * traps and the switch between player and AI control. Tests of a single behaviour put one racer on
 * a rectangular circuit with LoneRacer, while those that need a grid, drivers or gates build a
 * whole RaceScene. Events are read back from an EventLog that the fixture installs as the current
 * one for the length of a test. Race time advances in steps of 0.02 s, and several checks sit just
 * before and just after a time limit, so the durations depend on one another.
 */
#include "race/Statistics.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/EventLog.h"
#include "engine/core/Layers.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "input/PlayerControl.h"
#include "race/RaceFlowScene.h"
#include "race/RankManager.h"
#include "support/GameTest.h"
#include "vehicles/Car_Controller.h"
#include "vehicles/DriftPointController.h"

namespace {

using engine::Vec3;
using RaceType = RaceManager::RaceType;

// Keeps its body moving backwards at `speed` while facing along its own rotation.
class Reverser : public engine::Component {
 public:
  float speed = 10;

 protected:
  void OnUpdate() override {
    if (auto* body = GetComponent<engine::Rigidbody>()) body->SetVelocity(-transform().forward() * speed);
  }
};

class StatisticsTest : public testing_support::GameTest {
 protected:
  StatisticsTest() {
    SetFrameTime(0.02f);
    // The member initializer has already created the log by the time this body runs.
    engine::EventLog::SetCurrent(events.get());
  }
  // Members are destroyed after this body, so the current log is cleared while the object it
  // points to still exists.
  ~StatisticsTest() override { engine::EventLog::SetCurrent(nullptr); }

  // One racer on the route at `distance`, with a race manager over the circuit.
  Statistics* LoneRacer(float distance, const Vec3& eulerOffset = Vec3(0)) {
    circuit = race_test::MakeCircuit(scene(), race_test::Rectangle());
    manager = Create("RaceManager")->AddComponent<RaceManager>();
    manager->pathContainer = &circuit->object();
    engine::SceneObject* racer = Create("Racer");
    racer->layer = engine::Layers::NameToLayer("Vehicle");
    Create("Body", racer);
    // A child of the body, so that the layer checks cover more than the racer's direct children.
    Create("Wheel", racer->children().front());
    auto* body = racer->AddComponent<engine::Rigidbody>();
    // Without gravity the racer keeps its height and its tilt, and only what the test does or the
    // code under test can move it.
    body->useGravity = false;
    Statistics* stats = racer->AddComponent<Statistics>();
    stats->racerDetails.racerName = "Solo";
    auto* tracker = racer->AddComponent<ProgressTracker>();
    const WaypointCircuit::RoutePoint at = circuit->GetRoutePoint(distance);
    racer->transform().SetPosition(at.position);
    // The offset is applied in the racer's own axes: 180 about y turns it to face back along the
    // route, 120 about z rolls it onto its roof.
    racer->transform().SetRotation(engine::math::LookRotation(at.direction) * engine::math::FromEuler(eulerOffset));
    // Starts the tracker where the racer stands; from 0 it would begin with progress that does not
    // match the position.
    tracker->progressDistance = distance;
    return stats;
  }

  std::unique_ptr<engine::EventLog> events = std::make_unique<engine::EventLog>();
  WaypointCircuit* circuit = nullptr;
  RaceManager* manager = nullptr;
  race_test::RaceScene race;
};

TEST_F(StatisticsTest, DrivingTheWrongWayIsFlaggedAfterASecondOnlyAtSpeed) {
  struct Case {
    float speed;
    bool flagged;
  };
  for (const Case c : {Case{10, true}, Case{4, false}}) {
    SCOPED_TRACE(c.speed);
    engine().NewScene("Test");
    // The racer faces against the route while the Reverser pushes it tail first, so at the start
    // it moves along the route with its nose the wrong way.
    Statistics* racer = LoneRacer(50, {0, 180, 0});
    racer->object().AddComponent<Reverser>()->speed = c.speed;
    RunFrames(2);
    float firstOverOne = -1;
    bool flaggedBeforeTheFrameAfter = false;
    for (int frame = 0; frame < 100; ++frame) {
      // Sampled before the frame runs. The flag may only rise in a frame that begins with the
      // timer at 1 or more, not in the one that takes it there.
      const bool timerWasOverOne = racer->wrongwayTimer >= 1;
      RunFrames(1);
      if (timerWasOverOne && firstOverOne < 0) firstOverOne = engine::Time::time();
      if (!timerWasOverOne && racer->goingWrongway) flaggedBeforeTheFrameAfter = true;
    }
    // The 100 frames make 2 s, enough for the one-second timer at speed 10. At speed 4 the timer
    // must not even have begun to count.
    EXPECT_EQ(racer->goingWrongway, c.flagged);
    EXPECT_FALSE(flaggedBeforeTheFrameAfter);
    if (!c.flagged) {
      EXPECT_EQ(racer->wrongwayTimer, 0.0f);
    }
  }
}

TEST_F(StatisticsTest, AnOverturnedRacerIsPutBackOnItsLastNodeAndPassesThroughRacersForThreeSeconds) {
  Statistics* racer = LoneRacer(150, {0, 0, 120});
  RunFrames(1);
  // Set by hand because no countdown runs here, and a respawn is refused before the start.
  manager->raceStarted = true;
  const int ignoring = engine::Layers::NameToLayer("IgnoreCollision");
  const int vehicles = engine::Layers::NameToLayer("Vehicle");
  // The collision-free spell rests on this pair of layers being set to ignore each other; moving a
  // body to the layer would do nothing otherwise.
  EXPECT_TRUE(engine::Physics::GetIgnoreLayerCollision(ignoring, vehicles));
  engine::SceneObject& vehicle = racer->object();
  engine::SceneObject* body = vehicle.children().front();
  engine::SceneObject* wheel = body->children().front();

  RunSeconds(4.9);
  EXPECT_TRUE(events->Lines().empty());
  EXPECT_GT(racer->reviveTimer, 4.8f);
  // Brings the total to 5.1 s, past the 5 s limit that the 4.9 s above stopped short of.
  RunSeconds(0.2);
  ASSERT_EQ(events->Events().size(), 1u);
  EXPECT_EQ(events->Events()[0]["event"], "respawn");
  EXPECT_EQ(events->Events()[0]["racer"], "Solo");
  EXPECT_EQ(racer->reviveTimer, 0.0f);

  const engine::SceneObject* node = racer->lastPassedNode.get();
  ASSERT_NE(node, nullptr);
  size_t index = 0;
  while (index < racer->path.size() && racer->path[index].get() != node) ++index;
  ASSERT_LT(index, racer->path.size());
  // The remainder wraps the last node round to the first, since the route is a closed loop.
  const Vec3 next = racer->path[(index + 1) % racer->path.size()]->transform().position();
  const Vec3 at = vehicle.transform().position();
  // The racer is put 0.1 above the node, facing the next one and at rest.
  EXPECT_NEAR(glm::length(at - (node->transform().position() + Vec3(0, 0.1f, 0))), 0, 1e-3f);
  EXPECT_NEAR(glm::dot(vehicle.transform().forward(), glm::normalize(next - node->transform().position())), 1, 1e-4f);
  EXPECT_NEAR(glm::length(vehicle.GetComponent<engine::Rigidbody>()->velocity()), 0, 1e-4f);
  // The body and everything under it change layer, while the vehicle's root object stays on
  // "Vehicle".
  EXPECT_EQ(body->layer, ignoring);
  EXPECT_EQ(wheel->layer, ignoring);
  EXPECT_EQ(vehicle.layer, vehicles);

  // A pause holds the collision-free spell where it is.
  engine::Time::SetTimeScale(0);
  // Ten seconds is well over the three-second spell, so a timer that ignored the time scale would
  // have ended it during the pause.
  RunSeconds(10);
  engine::Time::SetTimeScale(1);
  // About 0.1 s of the spell passed before the pause, so this reaches roughly 2.9 s and the next
  // 0.3 s goes past 3.
  RunSeconds(2.8);
  EXPECT_EQ(body->layer, ignoring);
  RunSeconds(0.3);
  EXPECT_EQ(body->layer, engine::Layers::NameToLayer("Default"));
  EXPECT_EQ(wheel->layer, engine::Layers::NameToLayer("Default"));
}

TEST_F(StatisticsTest, ARespawnRequestBeforeTheStartChangesNothing) {
  Statistics* racer = LoneRacer(150);
  RunFrames(1);
  const Vec3 before = racer->transform().position();
  manager->RespawnRacer(&racer->object(), racer->path.front().get(), 3);
  RunFrames(1);
  // An exact comparison works because the body has neither gravity nor velocity, so any difference
  // would come from the respawn.
  EXPECT_EQ(racer->transform().position(), before);
  EXPECT_TRUE(events->Lines().empty());
}

TEST_F(StatisticsTest, ALapNeedsEveryNodeReachedInOrderBeforeTheLine) {
  race.Build(scene(), 2, RaceType::Circuit, 1);
  RunFrames(1);
  race.AddDrivers(scene(), {{"Player Bus Driver", 20}, {"Coach Driver", 20}});
  Statistics* player = race.Player(scene());
  Statistics* coach = race.Racer(scene(), "Coach Driver");
  // The coach's target can never come close enough to the node it waits for.
  coach->registerDistance = 0.001f;
  // Remembered so that the end of the test can show the coach never got past this node, however
  // often it went round.
  const int coachWaitsFor = coach->currentNodeNumber;
  ASSERT_TRUE(runner().RunUntil([&] { return race.manager->raceStarted; }, 20));
  RunSeconds(2);
  EXPECT_FALSE(player->passedAllNodes);
  // Called by hand to cross the line too early: with nodes still to reach, the lap must stay at 1.
  player->EnterTrigger(*race.finishLine);
  EXPECT_EQ(player->lap, 1);

  ASSERT_TRUE(runner().RunUntil([&] { return player->passedAllNodes; }, 30));
  player->EnterTrigger(*race.finishLine);
  EXPECT_EQ(player->lap, 2);
  RunSeconds(40);
  EXPECT_EQ(coach->currentNodeNumber, coachWaitsFor);
  // The coach drives on for 40 s at the same speed as the player, but with a node outstanding its
  // crossings count for nothing.
  EXPECT_EQ(coach->lap, 1);
  EXPECT_GE(player->lap, 3);
}

TEST_F(StatisticsTest, TheFinishLineTriggerOfThePhysicsWorldCountsTheLaps) {
  race.Build(scene(), 2, RaceType::Circuit, 1);
  auto* line = race.finishLine->AddComponent<engine::BoxCollider>();
  line->isTrigger = true;
  line->size = {4, 4, 30};
  RunFrames(1);
  race.AddDrivers(scene(), {{"Player Bus Driver", 25}, {"Coach Driver", 20}});
  Statistics* player = race.Player(scene());
  auto* body = player->object().AddComponent<engine::Rigidbody>();
  // Kinematic, so the route driver alone moves the bus while the physics world still reports the
  // trigger.
  body->isKinematic = true;
  player->object().AddComponent<engine::BoxCollider>()->size = {2.5f, 3, 10};
  // Stops the driver from reporting gates itself; otherwise a lap could be counted without the
  // collider.
  player->GetComponent<race_test::RouteDriver>()->reportGates = false;
  RunSeconds(45);
  EXPECT_EQ(player->GetComponent<race_test::RouteDriver>()->crossings, 3);
  // Laps start at 1, so only two of the three crossings count: one comes before all the nodes have
  // been reached.
  EXPECT_EQ(player->lap, 3);
}

TEST_F(StatisticsTest, SpeedTrapsAddTheVehicleSpeedOncePerLapAndOnlyInASpeedTrapRace) {
  struct Case {
    RaceType type;
    float record;
    size_t events;
  };
  for (const Case c : {Case{RaceType::SpeedTrap, 86, 2}, Case{RaceType::Circuit, 0, 0}}) {
    SCOPED_TRACE(static_cast<int>(c.type));
    engine().NewScene("Test");
    events = std::make_unique<engine::EventLog>();
    // Has to follow the assignment above, which destroys the log that was current until then.
    engine::EventLog::SetCurrent(events.get());
    race = {};
    race.Build(scene(), 2, c.type, 1);
    race.AddCheckpoint(scene(), 100, Checkpoint::CheckpointType::Speedtrap);
    race.AddCheckpoint(scene(), 200, Checkpoint::CheckpointType::Speedtrap);
    RunFrames(1);
    Statistics* player = race.Player(scene());
    auto* car = player->object().AddComponent<Car_Controller>();
    // A running controller could work out a speed of its own; switched off, it leaves the 43 below
    // as it is.
    car->SetEnabled(false);
    car->currentSpeed = 43;
    race.manager->raceStarted = true;
    player->EnterTrigger(*race.checkpointGates[0].second);
    player->EnterTrigger(*race.checkpointGates[0].second);  // once a lap
    player->EnterTrigger(*race.checkpointGates[1].second);
    // Three entries but two traps: 43 + 43 = 86, with the repeat at the first gate ignored. In a
    // circuit race the same entries leave 0 and log no checkpoint.
    EXPECT_EQ(player->speedRecord, c.record);
    int checkpointEvents = 0;
    for (const auto& event : events->Events()) checkpointEvents += event["event"] == "checkpoint" ? 1 : 0;
    EXPECT_EQ(static_cast<size_t>(checkpointEvents), c.events);
    if (c.events > 0) {
      int shown = 0;
      for (const auto& event : events->Events()) shown += event["event"] == "info" && event["text"] == "+ 43 mph";
      EXPECT_EQ(shown, 2);
    }
  }
}

TEST_F(StatisticsTest, SwitchingBetweenPlayerAndAIDrivers) {
  race.Build(scene(), 2, RaceType::Circuit, 1);
  RunFrames(1);
  Statistics* player = race.Player(scene());
  Statistics* coach = race.Racer(scene(), "Coach Driver");
  player->AIMode();
  EXPECT_FALSE(player->GetComponent<PlayerControl>()->enabled());
  ASSERT_NE(player->GetComponent<OpponentControl>(), nullptr);
  // Both controls stay on the vehicle and only their enabled flags swap, which is why PlayerMode
  // can hand control back below.
  EXPECT_TRUE(player->GetComponent<OpponentControl>()->enabled());
  player->PlayerMode();
  EXPECT_TRUE(player->GetComponent<PlayerControl>()->enabled());
  EXPECT_FALSE(player->GetComponent<OpponentControl>()->enabled());
  // AIMode asks for a player control; an opponent has none and stays as it is.
  coach->AIMode();
  EXPECT_EQ(coach->GetComponent<PlayerControl>(), nullptr);
  EXPECT_TRUE(coach->GetComponent<OpponentControl>()->enabled());
}

}  // namespace
