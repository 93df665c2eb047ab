/*
 * Checks the AI driver's decisions apart from the driving. The fixture's car controller is
 * switched off, so the inputs that the driver writes stay as written and can be read back after a
 * frame. Most tests walk a table or a short list of settings, set up a vehicle, run one frame and
 * compare; the noise and wander tests run on for hundreds of frames and check bounds. Values are
 * set before the first frame, because presets and random rates are applied by then.
 */
#include <cmath>
#include <string>
#include <vector>

#include "ai/AiTestScene.h"
#include "engine/core/Random.h"

namespace ai_test {
namespace {

using engine::Vec3;
using Difficulty = OpponentControl::AiDifficulty;

class OpponentNavigationTest : public AiTest {};

// Expected pedals are the gap to the required speed times the gain, clamped to 1. At 90 of 100 the
// throttle is 10 * 0.05 = 0.5; at 120 the brake is 20 * 0.02 = 0.4; at 200 the brake would be 2
// and is held at 1.
TEST_F(OpponentNavigationTest, ThrottleBrakeAndSteeringFollowTheTargetAndItsBend) {
  struct Case {
    std::string name;
    float vehicleYaw;
    Vec3 targetPosition;
    float targetYaw;
    float spin;  // rad/s about the vertical
    float speed;
    bool knockedOut;
    // Caution lowers this from the top speed of 100 to 30. A target turned by 22.5 degrees gives
    // half caution, 100 - 0.5 * 70 = 65, and larger bends or a fast spin give the full 30.
    float requiredSpeed;
    // Steering is 0.01 per degree to the aim point: 45 degrees gives 0.45, and the point behind to
    // the left, at about -117 degrees, is clamped to -1.
    float motor, brake, steer;
  };
  // Top speed 100, brake gain 0.02, throttle gain 0.05.
  const std::vector<Case> cases = {
      {"slower than required: throttle", 0, {0, 0, 30}, 0, 0, 90, false, 100, 0.5f, 0, 0},
      {"exactly at required: coast", 0, {0, 0, 30}, 0, 0, 100, false, 100, 0, 0, 0},
      {"faster than required: brake with its gain", 0, {0, 0, 30}, 0, 0, 120, false, 100, 0, 0.4f, 0},
      {"far too fast: full brake", 0, {0, 0, 30}, 0, 0, 200, false, 100, 0, 1, 0},
      {"half the caution angle", 0, {0, 0, 30}, 22.5f, 0, 0, false, 65, 1, 0, 0},
      {"bend of 90 degrees: full caution", 0, {0, 0, 30}, 90, 0, 20, false, 30, 0.5f, 0, 0},
      {"bend behind us is no worse than 90", 0, {0, 0, 30}, 180, 0, 20, false, 30, 0.5f, 0, 0},
      {"spinning: full caution", 0, {0, 0, 30}, 0, 3, 20, false, 30, 0.5f, 0, 0},
      {"knocked out keeps to the brake speed", 0, {0, 0, 30}, 0, 0, 40, true, 50, 0.5f, 0, 0},
      {"aim point 45 degrees right", 0, {20, 0, 20}, 0, 0, 100, false, 100, 0, 0, 0.45f},
      {"aim point behind left: full lock", 0, {-20, 0, -10}, 0, 0, 100, false, 100, 0, 0, -1},
      {"turned vehicle, target along its heading", 90, {30, 0, 0}, 90, 0, 100, false, 100, 0, 0, 0},
      {"turned vehicle, target to its right", 90, {20, 0, -20}, 90, 0, 100, false, 100, 0, 0, 0.45f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine().NewScene("Navigation");
    Driver d = Vehicle({0, 0, 0}, c.vehicleYaw);
    Target(d, c.targetPosition, c.targetYaw);
    d.car->topSpeed = 100;
    d.car->currentSpeed = c.speed;
    // Pulled on beforehand, so the zero expected below proves that the driver releases it.
    d.car->handbrakeInput = 1;
    d.stats->knockedOut = c.knockedOut;
    d.ai->brakeSensitivity = 0.02f;
    d.ai->accelerationSensitivity = 0.05f;
    // The fixture's body has no angular drag, so the spin is not damped before the driver reads
    // it.
    d.body->SetAngularVelocity({0, c.spin, 0});
    RunFrames(1);

    EXPECT_NEAR(d.ai->requiredSpeed, c.requiredSpeed, 1e-3f);
    EXPECT_NEAR(d.car->motorInput, c.motor, 1e-4f);
    EXPECT_NEAR(d.car->brakeInput, c.brake, 1e-4f);
    EXPECT_NEAR(d.car->steerInput, c.steer, 1e-3f);
    EXPECT_EQ(d.car->handbrakeInput, 0);
  }
}

// Calls FeedInput directly and runs no frames, so one driver can serve all the rows: each row sets
// every field that the call depends on.
TEST_F(OpponentNavigationTest, FeedInputSplitsThrottleAndMirrorsSteeringWhileReversing) {
  struct Case {
    std::string name;
    float throttle, steer, avoidance;
    bool reverse;
    // The steering sent is steer plus twice the avoidance, 0.3 - 2 * 0.05 = 0.2, and it may pass
    // 1, as in 1 + 0.1 = 1.1. Reversing flips its sign.
    float motor, brake, steerSent;
  };
  const std::vector<Case> cases = {
      {"throttle drives", 0.6f, 0.3f, 0, false, 0.6f, 0, 0.3f},
      {"negative throttle brakes", -0.4f, 0.3f, 0, false, 0, 0.4f, 0.3f},
      {"both clamped", 3, 0, 0, false, 1, 0, 0},
      {"full brake clamped", -3, 0, 0, false, 0, 1, 0},
      {"avoidance counts twice", 0.5f, 0.3f, -0.05f, false, 0.5f, 0, 0.2f},
      {"avoidance is not clamped", 0.5f, 1, 0.05f, false, 0.5f, 0, 1.1f},
      {"reversing: brake held, steering mirrored", 0.8f, 0.3f, 0, true, 0, 1, -0.3f},
      {"reversing ignores a brake request too", -0.5f, -0.6f, 0, true, 0, 1, 0.6f},
  };
  Driver d = Vehicle();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    d.car->handbrakeInput = 1;
    d.ai->reverse = c.reverse;
    d.ai->avoidanceSteer = c.avoidance;
    // One signed number fills the first two arguments. Its positive part is expected as motor and
    // its negative part as brake, so -0.4 gives motor 0 and brake 0.4.
    d.ai->FeedInput(c.throttle, c.throttle, c.steer);
    EXPECT_FLOAT_EQ(d.car->motorInput, c.motor);
    EXPECT_FLOAT_EQ(d.car->brakeInput, c.brake);
    EXPECT_NEAR(d.car->steerInput, c.steerSent, 1e-6f);
    EXPECT_EQ(d.car->handbrakeInput, 0);
  }
}

TEST_F(OpponentNavigationTest, DifficultyPresetsSetGainsNoiseAndNitroAppetite) {
  struct Case {
    Difficulty difficulty;
    float gain;                    // acceleration and brake sensitivity alike
    float wanderMin, wanderMax;    // accelerationWander
    float nitroMin, nitroMax;      // nitroProbability
  };
  // Custom starts from deliberately odd designer values that must survive.
  const std::vector<Case> cases = {
      {Difficulty::Custom, 0.33f, 0.44f, 0.44f, 0.66f, 0.66f},
      {Difficulty::Easy, 0.5f, 0.5f, 0.75f, 0, 0.25f},
      {Difficulty::Meduim, 0.8f, 0.1f, 0.25f, 0.25f, 0.75f},
      {Difficulty::Hard, 1, 0, 0, 0.5f, 1},
  };
  for (const Case& c : cases) {
    // Wander and nitro are drawn from ranges, so several seeds are tried against the limits.
    for (uint64_t seed : {1u, 2u, 3u, 4u, 5u}) {
      SCOPED_TRACE(static_cast<int>(c.difficulty));
      SCOPED_TRACE(seed);
      engine::Random::Global().Seed(seed);
      engine().NewScene("Presets");
      Driver d = Vehicle();
      Target(d, {0, 0, 30});
      d.ai->accelerationSensitivity = d.ai->brakeSensitivity = 0.33f;
      d.ai->accelerationWander = 0.44f;
      d.ai->nitroProbability = 0.66f;
      d.ai->difficulty = c.difficulty;
      d.car->topSpeed = 100;
      // Half a unit below the required 100 keeps the throttle at 0.5 times the gain, at most 0.5.
      // Nearer to full throttle, the clamp at 1 could hide the noise. The controller is off, so
      // this speed holds for all the frames below.
      d.car->currentSpeed = 99.5f;
      RunFrames(1);  // the preset applies before the first frame

      EXPECT_EQ(d.ai->difficulty, c.difficulty);
      EXPECT_FLOAT_EQ(d.ai->accelerationSensitivity, c.gain);
      EXPECT_FLOAT_EQ(d.ai->brakeSensitivity, c.gain);
      EXPECT_GE(d.ai->accelerationWander, c.wanderMin);
      EXPECT_LE(d.ai->accelerationWander, c.wanderMax);
      EXPECT_GE(d.ai->nitroProbability, c.nitroMin);
      EXPECT_LE(d.ai->nitroProbability, c.nitroMax);

      // The throttle noise only ever takes something away, and never more than the wander.
      const float clean = 0.5f * c.gain;
      // Starts above any clean throttle in the table, so the first frame replaces it.
      float least = 1;
      for (int frame = 0; frame < 200; ++frame) {
        RunFrames(1);
        EXPECT_LE(d.car->motorInput, clean + 1e-6f);
        // The floor for Custom, for example, is 0.5 * 0.33 * (1 - 0.44) = 0.0924.
        EXPECT_GE(d.car->motorInput, clean * (1 - d.ai->accelerationWander) - 1e-6f);
        least = std::min(least, d.car->motorInput);
      }
      if (c.difficulty == Difficulty::Hard) {
        EXPECT_FLOAT_EQ(least, clean) << "no throttle noise at all";
      } else {
        EXPECT_LT(least, clean - 0.01f) << "the noise shows";
      }
    }
  }
}

TEST_F(OpponentNavigationTest, RandomBehaviourDrawsBothNoiseRatesOnlyWhenAsked) {
  for (bool random : {true, false}) {
    SCOPED_TRACE(random);
    engine().NewScene("Rates");
    Driver d = Vehicle();
    d.ai->randomBehaviour = random;
    // Both values lie outside the ranges checked below, so a rate that was drawn cannot be
    // mistaken for one left alone.
    d.ai->wanderRate = 7;
    d.ai->accelerationFluctationRate = 8;
    RunFrames(1);
    if (random) {
      EXPECT_GE(d.ai->wanderRate, 0.01f);
      EXPECT_LE(d.ai->wanderRate, 0.25f);
      EXPECT_GE(d.ai->accelerationFluctationRate, 0.1f);
      EXPECT_LE(d.ai->accelerationFluctationRate, 1.0f);
    } else {
      EXPECT_EQ(d.ai->wanderRate, 7);
      EXPECT_EQ(d.ai->accelerationFluctationRate, 8);
    }
  }
}

TEST_F(OpponentNavigationTest, WanderShiftsTheAimAlongTheTargetsRightWithinItsReach) {
  Driver d = Vehicle();
  engine::SceneObject* node = Target(d, {0, 0, 30}, 90);  // its right is world -z
  d.ai->maxWanderDistance = 3;
  d.ai->wanderRate = 0.25f;
  d.car->topSpeed = 100;
  float widest = 0;
  for (int frame = 0; frame < 500; ++frame) {
    RunFrames(1);
    // Neither the target nor its heading changes, so the difference is the wander alone. With the
    // target's right along -z it may only show in z, up to 3 either way.
    const Vec3 shift = d.ai->offsetTargetPos - node->transform().position();
    EXPECT_NEAR(shift.x, 0, 1e-4f);
    EXPECT_LE(std::abs(shift.z), 3 + 1e-4f);
    widest = std::max(widest, std::abs(shift.z));
  }
  // Without this, an aim point that never moved would pass the limits above.
  EXPECT_GT(widest, 0.1f) << "the aim point does wander";
}

// Covers a record with no target and no record at all. The bus is built by hand because the
// fixture's Vehicle adds a record every time.
TEST_F(OpponentNavigationTest, WithoutRecordOrTargetTheDriverLeavesTheInputsAlone) {
  for (bool withRecord : {true, false}) {
    SCOPED_TRACE(withRecord);
    engine().NewScene("Missing");
    engine::SceneObject* bus = Create("Bus");
    if (withRecord) bus->AddComponent<Statistics>();  // but no target
    auto* car = bus->AddComponent<Car_Controller>();
    car->SetEnabled(false);
    bus->AddComponent<OpponentControl>();
    // Values other than 0, so a driver that merely reset the inputs would be noticed too.
    car->motorInput = 0.25f;
    car->steerInput = 0.5f;
    RunFrames(5);
    EXPECT_EQ(car->motorInput, 0.25f);
    EXPECT_EQ(car->steerInput, 0.5f);
  }
}

}  // namespace
}  // namespace ai_test
