/*
 * Puts one computer-driven vehicle into small scenes and checks when it reverses, respawns at its
 * last node, brakes for a zone or burns nitro. The tests write speed and race flags straight into
 * the parts of the Driver, let simulated frames or seconds pass, then read back the AI's flags and
 * the inputs it gave the car. Time limits are bracketed by a check shortly before and one shortly
 * after. Where a test loops over settings, a new scene per round keeps timers and objects from
 * leaking into the next.
 */
#include <glm/glm.hpp>

#include <string>
#include <vector>

#include "ai/AiTestScene.h"
#include "ai/Brakezone.h"
#include "engine/core/Random.h"

namespace ai_test {
namespace {

using engine::Vec3;

class OpponentRecoveryTest : public AiTest {};

TEST_F(OpponentRecoveryTest, StuckRacersBackOutOfBlockagesAndAreRespawnedAtTheirLastNode) {
  struct Case {
    std::string name;
    float speed;
    bool wallAhead;
    bool raceStarted;
    bool finished;
    bool knockedOut;
    bool reverses;  // by 3.1 s
    bool respawned; // by 10.2 s, not by 9.8 s
  };
  // Speeds 3 and 4 lie on either side of the stuck limit. Reversing needs both a low speed and
  // something in front, while the respawn follows from low speed alone, as the second row shows. A
  // race that has not begun, a finish or a knock-out rules out both.
  const std::vector<Case> cases = {
      {"stopped against a wall", 0, true, true, false, false, true, true},
      {"speed 3 is stuck, clear front: no reversing", 3, false, true, false, false, false, true},
      {"speed 3 against a wall", 3, true, true, false, false, true, true},
      {"speed 4 is moving", 4, true, true, false, false, false, false},
      {"before the race starts", 0, true, false, false, false, false, false},
      {"after finishing", 0, true, true, true, false, false, false},
      {"knocked out", 0, true, true, false, true, false, false},
  };
  // Far from the start, so a vehicle found within 0.5 m of it must have been respawned, not have
  // driven there.
  const Vec3 nodePosition{50, 0, -20};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine().NewScene("Stuck");
    Race(c.raceStarted);
    Driver d = Vehicle();
    engine::SceneObject* node = Create("Node");
    node->transform().SetPosition(nodePosition);
    d.stats->lastPassedNode = node;
    d.stats->finishedRace = c.finished;
    d.stats->knockedOut = c.knockedOut;
    Target(d, {0, 0, 30});
    d.car->topSpeed = 100;
    d.car->currentSpeed = c.speed;
    if (c.wallAhead) Block("Wall", {0, 0, 9}, false, {6, 2, 1});

    // The waits add up to 2.9, 3.1, 9.8 and 10.2 s, which brackets the 3 s and 10 s limits; rows
    // that reverse run one frame longer.
    RunSeconds(2.9);
    EXPECT_FALSE(d.ai->reverse);
    RunSeconds(0.2);
    EXPECT_EQ(d.ai->reverse, c.reverses);
    if (c.reverses) {
      RunFrames(1);
      EXPECT_EQ(d.car->motorInput, 0);
      EXPECT_EQ(d.car->brakeInput, 1);
    } else {
      EXPECT_GT(d.car->motorInput, 0);
    }
    RunSeconds(6.7);
    EXPECT_GT(glm::length(d.vehicle->transform().position() - nodePosition), 1) << "not before 10 s";
    RunSeconds(0.4);
    const bool atNode = glm::length(d.vehicle->transform().position() - nodePosition) < 0.5f;
    EXPECT_EQ(atNode, c.respawned);
    if (c.respawned) {
      // The respawn came after 9.8 s, so a restarted clock shows about 0.4 s at most here, while
      // one left running would be past 10.
      EXPECT_LT(d.ai->stuckTimer, 0.5f) << "the clock starts over";
    }
  }
}

TEST_F(OpponentRecoveryTest, ReversingLastsAboutThreeSecondsThenDrivesOnAgain) {
  Race();
  Driver d = Vehicle();
  Target(d, {0, 0, 30});
  d.car->topSpeed = 100;
  d.car->currentSpeed = 10;  // moving, so the stuck check never starts it again
  // Called directly, with no wall, so the length of the reverse is measured apart from what starts
  // it.
  d.ai->Reverse();
  EXPECT_TRUE(d.ai->reverse);
  RunSeconds(2.9);
  EXPECT_TRUE(d.ai->reverse);
  EXPECT_EQ(d.car->brakeInput, 1);
  RunSeconds(0.2);
  EXPECT_FALSE(d.ai->reverse);
  EXPECT_EQ(d.ai->reverseTimer, 0);
  RunFrames(1);
  EXPECT_GT(d.car->motorInput, 0);
  EXPECT_EQ(d.car->brakeInput, 0);
}

TEST_F(OpponentRecoveryTest, BrakeZonesCapTheAimedSpeedWhileInsideAndTheirSpeedOutlivesThem) {
  Driver d = Vehicle();
  Target(d, {0, 0, 30});
  d.car->topSpeed = 150;
  // Between the zone's 50 and the top speed of 150, so the same speed asks for throttle outside
  // the zone and for full brake inside it.
  d.car->currentSpeed = 100;
  engine::SceneObject* zone = Trigger("Brakezone", {0, 1.5f, 40}, {20, 6, 20});
  zone->AddComponent<Brakezone>()->targetSpeed = 50;
  RunFrames(2);
  EXPECT_FALSE(d.ai->brakezone);
  EXPECT_FLOAT_EQ(d.ai->requiredSpeed, 150);
  EXPECT_EQ(d.car->brakeInput, 0);

  Place(d, {0, 0, 40});
  RunFrames(3);
  EXPECT_TRUE(d.ai->brakezone);
  EXPECT_FLOAT_EQ(d.ai->brakeSpeed, 50);
  EXPECT_LE(d.ai->requiredSpeed, 50);
  EXPECT_EQ(d.car->motorInput, 0);
  EXPECT_EQ(d.car->brakeInput, 1);

  Place(d, {0, 0, 80});
  RunFrames(3);
  EXPECT_FALSE(d.ai->brakezone);
  EXPECT_FLOAT_EQ(d.ai->requiredSpeed, 150);
  EXPECT_FLOAT_EQ(d.ai->brakeSpeed, 50) << "kept for a knock-out";
  EXPECT_GT(d.car->motorInput, 0);

  // Outside the zone, a knock-out drops the aim from 150 to the 50 that the zone left behind.
  d.stats->knockedOut = true;
  RunFrames(1);
  EXPECT_FLOAT_EQ(d.ai->requiredSpeed, 50);
}

TEST_F(OpponentRecoveryTest, PlainTriggersAreNeitherBrakeZonesNorNitro) {
  Driver d = Vehicle();
  Target(d, {0, 0, 30});
  d.car->topSpeed = 150;
  d.ai->nitroProbability = 1;
  Trigger("Gate", {0, 1.5f, 0}, {20, 6, 20}, "FinishLine");
  RunFrames(5);
  EXPECT_FALSE(d.ai->brakezone);
  EXPECT_FLOAT_EQ(d.ai->requiredSpeed, 150);
  EXPECT_FALSE(d.car->usingNitro);
}

TEST_F(OpponentRecoveryTest, NitroTriggersFireNitroForFiveSecondsUnlessSomethingIsAhead) {
  struct Case {
    std::string name;
    float probability;
    bool wallAhead;
    bool knockedOut;
    bool fires;
  };
  const std::vector<Case> cases = {
      {"certain", 1, false, false, true},
      {"never", 0, false, false, false},
      {"obstacle ahead", 1, true, false, false},
      {"knocked out", 1, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine().NewScene("Nitro");
    Driver d = Vehicle({0, 0, -40});
    d.ai->nitroProbability = c.probability;
    d.stats->knockedOut = c.knockedOut;
    // Seen from where it stands before the pass, as the sensors run after the trigger.
    if (c.wallAhead) Block("Wall", {0, 0, -30}, false, {6, 2, 1});
    Trigger("Nitro", {0, 1.5f, 0}, {20, 6, 4}, "NitroTrigger");
    RunFrames(1);  // the sensors have looked ahead
    Place(d, {0, 0, 0});
    RunFrames(1);
    EXPECT_EQ(d.car->usingNitro, c.fires);
    if (!c.fires) continue;
    RunSeconds(4.9);
    EXPECT_TRUE(d.car->usingNitro);
    RunSeconds(0.2);
    EXPECT_FALSE(d.car->usingNitro);
  }
}

TEST_F(OpponentRecoveryTest, NitroSomeoneElseIsBurningIsNotSwitchedOffByTheTrigger) {
  Driver d = Vehicle({0, 0, -40});
  d.ai->nitroProbability = 1;
  Trigger("Nitro", {0, 1.5f, 0}, {20, 6, 4}, "NitroTrigger");
  RunFrames(1);
  d.car->usingNitro = true;
  Place(d, {0, 0, 0});
  // Longer than the 5 s burn, so a trigger that had taken over the running nitro would have ended
  // it by now.
  RunSeconds(5.5);
  EXPECT_TRUE(d.car->usingNitro);
}

TEST_F(OpponentRecoveryTest, NitroFiresOnAboutItsShareOfPasses) {
  for (float probability : {1.0f, 0.2f, 0.5f, 0.8f}) {
    SCOPED_TRACE(probability);
    // The same seed for each probability makes the count repeatable. With 200 passes the tolerance
    // of 0.1 is 20 firings: at 0.5, roughly 80 to 120 are accepted.
    engine::Random::Global().Seed(7);
    engine().NewScene("Passes");
    Driver d = Vehicle({0, 0, -40});
    d.ai->nitroProbability = probability;
    Trigger("Nitro", {0, 1.5f, 0}, {20, 6, 4}, "NitroTrigger");
    const int passes = 200;
    int fired = 0;
    for (int pass = 0; pass < passes; ++pass) {
      Place(d, {0, 0, 0});
      RunFrames(1);
      if (d.car->usingNitro) ++fired;
      // End the burn at once, so every pass can fire.
      d.ai->StopAllSequences();
      // Left set, the flag would be counted on the next pass whatever the trigger decided.
      d.car->usingNitro = false;
      // Back outside the trigger, so that the next placement enters it anew.
      Place(d, {0, 0, -40});
      RunFrames(1);
    }
    EXPECT_NEAR(static_cast<float>(fired) / passes, probability, 0.1f);
  }
}

}  // namespace
}  // namespace ai_test
