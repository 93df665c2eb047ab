/*
 * Checks what the opponent's rays notice around it, how that turns into steering, and how an
 * overtake starts, aims and ends. The ray tests place blocks at measured spots, run a frame or two
 * and read the direction flags and the avoidance value. The overtake tests lift the sensors to 50
 * m to keep the rays out of it, then start the attempt by hand or by a bump. Negative steering and
 * offsets point to the vehicle's left, positive ones to its right.
 */
#include <string>
#include <vector>

#include "ai/AiTestScene.h"
#include "engine/core/Layers.h"

namespace ai_test {
namespace {

using engine::Vec3;

class OpponentSensorsTest : public AiTest {};

TEST_F(OpponentSensorsTest, RaysFindWallsAndRacersAndSteerAwayFromRacersBeside) {
  struct Obstacle {
    Vec3 position;
    bool racer;
    Vec3 size;
    bool ignoreCollision = false;
  };
  struct Case {
    std::string name;
    std::vector<Obstacle> obstacles;
    bool front, left, right;
    float avoidance;
    bool overtaking;
    float steer;  // what reaches the car with the target straight ahead
  };
  const Vec3 small{1, 2, 1};
  // A spot at x 3, z 5.196 is 6 m away at 30 degrees, since 9 + 27 = 36. A racer's avoidance of
  // 0.05 reaches the car doubled, as 0.1, and points away from the racer; walls at the side set
  // the flag without steering. With racers on both sides the left result replaces the right one
  // instead of cancelling it. The overtake row's 0.0286 is a hundredth of the 2.86 degrees by
  // which an aim shifted 1.5 m at 30 m turns.
  const std::vector<Case> cases = {
      {"nothing but our own body", {}, false, false, false, 0, false, 0},
      {"wall 10 m ahead", {{{0, 0, 10}, false, {6, 2, 1}}}, true, false, false, 0, false, 0},
      {"racer 6 m at the right front", {{{3, 0, 5.196f}, true, small}}, false, false, true, -0.05f, false, -0.1f},
      {"racer 6 m at the left front", {{{-3, 0, 5.196f}, true, small}}, false, true, false, 0.05f, false, 0.1f},
      {"wall at the right front only flags", {{{3, 0, 5.196f}, false, small}}, false, false, true, 0, false, 0},
      {"racer right beside", {{{2.5f, 0, 0}, true, small}}, false, false, true, -0.05f, false, -0.1f},
      {"wall left beside only flags", {{{-2.5f, 0, 0}, false, small}}, false, true, false, 0, false, 0},
      {"racers on both sides: the left rays come last",
       {{{3, 0, 5.196f}, true, small}, {{-3, 0, 5.196f}, true, small}, {{2.5f, 0, 0}, true, small},
        {{-2.5f, 0, 0}, true, small}},
       false, true, true, 0.05f, false, 0.1f},
      {"racer 10 m ahead: overtake to the left", {{{0, 0, 10}, true, small}}, true, false, false, 0, true, -0.0286f},
      {"racer ahead seen by an outer ray only", {{{1.5f, 0, 10}, true, small}}, true, false, false, 0, false, 0},
      {"respawning racer ahead is only an obstacle", {{{0, 0, 10}, true, small, true}}, true, false, false, 0, false,
       0},
      {"racer beyond the forward reach", {{{0, 0, 20}, true, small}}, false, false, false, 0, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine().NewScene("Sensors");
    Driver d = Vehicle();
    Target(d, {0, 0, 30});
    d.car->topSpeed = 100;
    d.car->currentSpeed = 100;
    std::vector<engine::SceneObject*> placed;
    for (const Obstacle& o : c.obstacles) {
      engine::SceneObject* block = Block("Obstacle", o.position, o.racer, o.size);
      // On this layer the racer is still seen in front but is not picked as one to overtake.
      if (o.ignoreCollision) block->layer = engine::Layers::NameToLayer("IgnoreCollision");
      placed.push_back(block);
    }
    RunFrames(2);  // the sensors of the first frame steer in the second frame's physics step

    EXPECT_EQ(d.ai->somethingFront, c.front);
    EXPECT_EQ(d.ai->somethingLeft, c.left);
    EXPECT_EQ(d.ai->somethingRight, c.right);
    EXPECT_FLOAT_EQ(d.ai->avoidanceSteer, c.avoidance);
    EXPECT_EQ(d.ai->aiState == OpponentControl::AiState::Overtaking, c.overtaking);
    if (c.overtaking) {
      EXPECT_EQ(d.ai->overtakeTarget.get(), placed.front());
    }
    EXPECT_NEAR(d.car->steerInput, c.steer, 1e-3f);
  }
}

TEST_F(OpponentSensorsTest, SensorsSitAtTheirHeightAndTurnWithTheVehicle) {
  // A yaw of 90 degrees faces +x and puts the right-hand side at -z, so the spots of the first two
  // rows are again 6 m away at 30 degrees. The last two compare rays at 2.5 m, which pass over the
  // 2 m racer, with rays at 1.9 m, which just meet it.
  struct Case {
    std::string name;
    float yaw;
    float sensorHeight;
    Vec3 racer;
    bool right;
    float avoidance;
  };
  // The racer block spans 0..2 m in height.
  const std::vector<Case> cases = {
      {"facing +x, right front is -z", 90, 1, {5.196f, 0, -3}, true, -0.05f},
      {"facing +x, +z is its left front", 90, 1, {5.196f, 0, 3}, false, 0.05f},
      {"sensors above the racer see nothing", 0, 2.5f, {3, 0, 5.196f}, false, 0},
      {"sensors at its roof line", 0, 1.9f, {3, 0, 5.196f}, true, -0.05f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine().NewScene("Turned");
    Driver d = Vehicle({0, 0, 0}, c.yaw);
    d.ai->sensorHeight = c.sensorHeight;
    Block("Racer", c.racer, true, {1, 2, 1});
    // One frame and no target are enough, because the values read here are the sensors' own
    // results and not the car's steering.
    RunFrames(1);
    EXPECT_EQ(d.ai->somethingRight, c.right);
    EXPECT_FLOAT_EQ(d.ai->avoidanceSteer, c.avoidance);
  }
}

TEST_F(OpponentSensorsTest, OurOwnPartsAreNoObstacleButWhatLiesBeyondThemIs) {
  for (bool wall : {false, true}) {
    SCOPED_TRACE(wall);
    engine().NewScene("OwnParts");
    Driver d = Vehicle();
    // A tow bar sticking out in front of the hull, right in the forward rays.
    engine::SceneObject* bar = Create("TowBar", d.vehicle);
    bar->transform().localPosition = {0, 1, 7};
    bar->AddComponent<engine::BoxCollider>()->size = {4, 1, 1};
    // Skipping our own part must not end the ray: with the bar at 7 m and the wall at 12 m, the
    // flag has to come from the second thing hit.
    if (wall) Block("Wall", {0, 0, 12}, false, {6, 2, 1});
    RunFrames(1);
    EXPECT_EQ(d.ai->somethingFront, wall);
  }
}

TEST_F(OpponentSensorsTest, AnOvertakeAimsAwayFromTheRacerAndEndsByTimeDistanceOrFallingBehind) {
  struct Case {
    std::string name;
    Vec3 other;
    // Points away from the other racer: 1.5 m to the left if it is to the right or dead centre,
    // 1.5 m to the right if it is to the left.
    float avoidOffset;  // in the first pass
    bool endsAtOnce;    // else after maxOvertakeTime
  };
  // Out of every ray's reach, so no sensor restarts the attempt.
  const std::vector<Case> cases = {
      {"ahead and right within 20 m: 5 s", {4, 0, 10}, -1.5f, false},
      {"ahead and left within 20 m: 5 s", {-4, 0, 10}, 1.5f, false},
      {"straight behind within 5 m: 5 s", {0, 0, -4}, -1.5f, false},
      {"behind and further than 5 m: ends", {3, 0, -6}, -1.5f, true},
      {"ahead but further than 20 m: ends", {4, 0, 21}, -1.5f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine().NewScene("Overtake");
    Driver d = Vehicle();
    d.ai->sensorHeight = 50;
    engine::SceneObject* other = Create("Other");
    other->transform().SetPosition(c.other);
    other->AddComponent<Statistics>();
    RunFrames(1);
    d.ai->overtakeTarget = other;
    // One pass runs inside this call, so an attempt that is out of range has already ended when it
    // returns, with its offset still set.
    d.ai->AttemptOvertake();

    EXPECT_FLOAT_EQ(d.ai->avoidOffset, c.avoidOffset);
    if (c.endsAtOnce) {
      EXPECT_EQ(d.ai->aiState, OpponentControl::AiState::FollowingPath);
      EXPECT_FALSE(d.ai->overtakeNow);
      continue;
    }
    EXPECT_EQ(d.ai->aiState, OpponentControl::AiState::Overtaking);
    RunSeconds(4.9);
    EXPECT_EQ(d.ai->aiState, OpponentControl::AiState::Overtaking);
    EXPECT_TRUE(d.ai->overtakeNow);
    // Accepts 4.89 to 4.95 s, as the counter may run slightly ahead of the 4.9 s waited; 0.2 s
    // more carries it past the 5 s limit.
    EXPECT_NEAR(d.ai->overtakeCounter, 4.92f, 0.03f);
    RunSeconds(0.2);
    EXPECT_EQ(d.ai->aiState, OpponentControl::AiState::FollowingPath);
    EXPECT_FALSE(d.ai->overtakeNow);
    EXPECT_EQ(d.ai->overtakeCounter, 0);
  }
}

TEST_F(OpponentSensorsTest, WhileOvertakingTheAimUsesTheOvertakeOffsetNotTheWander) {
  Driver d = Vehicle();
  // A wander of up to 3 m would show up as an aim other than 1.5 m to the left of the node.
  d.ai->maxWanderDistance = 3;
  d.ai->sensorHeight = 50;
  engine::SceneObject* node = Target(d, {0, 0, 30});
  engine::SceneObject* other = Create("Other");
  other->transform().SetPosition({4, 0, 10});
  other->AddComponent<Statistics>();
  RunFrames(1);
  d.ai->overtakeTarget = other;
  d.ai->AttemptOvertake();
  for (int frame = 0; frame < 100; ++frame) {
    RunFrames(1);
    EXPECT_NEAR(d.ai->offsetTargetPos.x - node->transform().position().x, -1.5f, 1e-4f);
  }
  d.ai->EndOvertake();
  EXPECT_EQ(d.ai->aiState, OpponentControl::AiState::FollowingPath);
  EXPECT_EQ(d.ai->overtakeCounter, 0);
}

TEST_F(OpponentSensorsTest, BumpingARacerAheadStartsAnOvertakeButOneBehindDoesNot) {
  struct Case {
    std::string name;
    Vec3 velocity;
    Vec3 racer;
    bool overtaking;
  };
  const std::vector<Case> cases = {
      {"racer ahead", {0, 0, 5}, {0, 0, 7.5f}, true},
      {"racer behind", {0, 0, -5}, {0, 0, -7.5f}, false},
      {"wall ahead", {0, 0, 5}, {0, 0, 7.5f}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine().NewScene("Bump");
    Driver d = Vehicle();
    d.ai->sensorHeight = 50;  // only the bump can tell
    // The row's name decides whether the block is a racer, so renaming the wall row would change
    // what it tests.
    engine::SceneObject* block = Block("Other", c.racer, c.name != "wall ahead", {3, 2, 1});
    d.body->SetVelocity(c.velocity);
    // At 5 m/s half a second covers 2.5 m, enough to reach the block.
    RunSeconds(0.5);
    EXPECT_EQ(d.ai->aiState == OpponentControl::AiState::Overtaking, c.overtaking);
    EXPECT_EQ(d.ai->overtakeTarget.get() == block, c.overtaking);
  }
}

}  // namespace
}  // namespace ai_test
