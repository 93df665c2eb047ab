/*
 * Puts a box vehicle on four wheels into a physics scene, steps simulated time and compares what
 * the wheels and the body do with figures worked out by hand. The usual path is a floor, then
 * Build, then Settle, then torque, brake or steering set on the wheels, more running, and checks
 * on the body's motion and each wheel's ground hit. Settling comes first because a vehicle starts
 * above its rest height, and its sinking would mix into later speeds and forces. Tests that try
 * several vehicles start a new scene for each.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/physics/WheelCollider.h"
#include "PhysicsFixture.h"

namespace {

using engine::SceneObject;
using engine::Vec3;
using engine::WheelCollider;
using engine::WheelHit;
using physics_test::PhysicsTest;

// Build gives the radius and travel to each wheel, and the expected heights, speeds and spins are
// derived from them. The gravity value has to agree with the one the scene runs at, since the
// expected wheel loads are mass times this number.
constexpr float kRadius = 0.4f;
constexpr float kTravel = 0.3f;
constexpr float kGravity = 9.81f;

// A box vehicle, 2 m x 1 m x 4 m, on four wheels mounted under its corners:
// front-left, front-right, rear-left, rear-right.
struct Vehicle {
  SceneObject* root = nullptr;
  engine::Rigidbody* body = nullptr;
  // Filled by Build in the order FL, FR, RL, RR. The four accessors below index by that order, so
  // both must change together.
  std::vector<WheelCollider*> wheels;

  WheelCollider& fl() const { return *wheels[0]; }
  WheelCollider& fr() const { return *wheels[1]; }
  WheelCollider& rl() const { return *wheels[2]; }
  WheelCollider& rr() const { return *wheels[3]; }
  // Signed speed along the vehicle's own nose: sliding sideways adds nothing, and rolling back
  // reads as negative.
  float forwardSpeed() const { return glm::dot(body->velocity(), root->transform().forward()); }
};

class WheelTest : public PhysicsTest {
 protected:
  // Spring and damper scaled to the mass: 0.1 m of sag past the target, about 0.6 of critical damping.
  Vehicle Build(float mass, Vec3 position = {0, 1.2f, 0}, float spring = 0, float damper = 0) {
    Vehicle v;
    v.root = Create("Vehicle");
    // The default height of 1.2 puts the mounts at 0.7, which is one travel plus one radius (0.3 +
    // 0.4) above a floor at 0. The wheels start just within reach, and on the derived spring the
    // body sinks to about 0.95.
    v.root->transform().localPosition = position;
    v.root->AddComponent<engine::BoxCollider>()->size = {2, 1, 4};
    v.body = v.root->AddComponent<engine::Rigidbody>();
    v.body->mass = mass;
    const float quarter = mass / 4;
    // Zero means "derive it", so a test cannot ask for a wheel without a spring. For 1000 kg a
    // quarter is 250 kg, and 250 * 9.81 / 0.1 gives 24525 N/m.
    if (spring == 0) spring = quarter * kGravity / 0.1f;
    // Critical damping is 2 * sqrt(spring * mass). For the same 250 kg that is about 4952, and 0.6
    // of it about 2971. The spring has to be final before this line.
    if (damper == 0) damper = 0.6f * 2 * std::sqrt(spring * quarter);
    // Level with the underside of the box and slightly inside its corners, so a mount's height is
    // the body's height minus 0.5.
    const Vec3 mounts[] = {{-0.9f, -0.5f, 1.5f}, {0.9f, -0.5f, 1.5f}, {-0.9f, -0.5f, -1.5f}, {0.9f, -0.5f, -1.5f}};
    const char* names[] = {"FL", "FR", "RL", "RR"};
    for (int k = 0; k < 4; ++k) {
      SceneObject* o = Create(names[k], v.root);
      o->transform().localPosition = mounts[k];
      auto* w = o->AddComponent<WheelCollider>();
      w->radius = kRadius;
      w->suspensionDistance = kTravel;
      w->suspensionSpring.spring = spring;
      w->suspensionSpring.damper = damper;
      v.wheels.push_back(w);
    }
    return v;
  }
  // Runs until the vehicle stands; fails the test if it never does.
  void Settle(const Vehicle& v) {
    RunSeconds(3);
    EXPECT_LT(glm::length(v.body->velocity()), 1e-3f) << "not settled";
  }
};

TEST_F(WheelTest, ANewWheelHasTheDocumentedDefaults) {
  auto* w = Create("Wheel")->AddComponent<WheelCollider>();
  EXPECT_EQ(w->radius, 0.5f);
  EXPECT_EQ(w->suspensionDistance, 0.3f);
  EXPECT_EQ(w->suspensionSpring.spring, 35000);
  EXPECT_EQ(w->suspensionSpring.damper, 4500);
  EXPECT_EQ(w->suspensionSpring.targetPosition, 0.5f);
  EXPECT_EQ(w->mass, 20);
  EXPECT_EQ(w->wheelDampingRate, 0.25f);
  const engine::WheelFrictionCurve& f = w->forwardFriction;
  const engine::WheelFrictionCurve& s = w->sidewaysFriction;
  EXPECT_EQ((std::vector<float>{f.extremumSlip, f.extremumValue, f.asymptoteSlip, f.asymptoteValue, f.stiffness}),
            (std::vector<float>{0.4f, 1, 0.8f, 0.5f, 1}));
  EXPECT_EQ((std::vector<float>{s.extremumSlip, s.extremumValue, s.asymptoteSlip, s.asymptoteValue, s.stiffness}),
            (std::vector<float>{0.2f, 1, 0.5f, 0.75f, 1}));
  WheelHit hit;
  // Dirty the hit first; a call that returned false and left it alone would otherwise pass the
  // check below.
  hit.force = 5;
  EXPECT_FALSE(w->GetGroundHit(hit)) << "no body, no ground";
  EXPECT_EQ(hit.force, 0.0f) << "and the hit is cleared";
}

TEST_F(WheelTest, TheFrictionCurveRisesPeaksAndSettles) {
  const engine::WheelFrictionCurve c{0.4f, 1, 0.8f, 0.5f, 1};
  // The curve peaks at (0.4, 1) and levels off at (0.8, 0.5). Halfway up gives 0.5, halfway down
  // 0.75, a negative slip reads like a positive one, and slips past 0.8 stay at 0.5.
  const std::pair<float, float> points[] = {{0, 0}, {0.2f, 0.5f}, {-0.4f, 1}, {0.6f, 0.75f}, {0.8f, 0.5f}, {5, 0.5f}};
  for (const auto& [slip, value] : points) EXPECT_NEAR(c.Evaluate(slip), value, 1e-6f) << slip;
}

TEST_F(WheelTest, VehiclesFromOneToFifteenTonnesSettleAtTheirSpringsSag) {
  for (float mass : {1000.0f, 5000.0f, 15000.0f}) {
    engine().NewScene("Settle");
    Floor();
    Vehicle v = Build(mass);
    Settle(v);
    // Ringing would show as height changes once settled.
    float low = 1e9f, high = -1e9f;
    for (int k = 0; k < 100; ++k) {
      RunFrames(1);
      low = std::min(low, v.root->transform().position().y);
      high = std::max(high, v.root->transform().position().y);
    }
    EXPECT_LT(high - low, 1e-4f) << mass << " kg rings";
    for (WheelCollider* w : v.wheels) {
      WheelHit hit;
      ASSERT_TRUE(w->GetGroundHit(hit)) << mass;
      // For 1000 kg each wheel carries 2452.5 N. The mounts are symmetric about the body, so the
      // four shares are equal.
      const float load = mass / 4 * kGravity;
      EXPECT_NEAR(w->sprungMass(), mass / 4, mass * 1e-4f);
      EXPECT_NEAR(hit.force, load, load * 0.01f) << mass;
      // Compression past the target position times the spring carries the load.
      Vec3 pose;
      engine::Quat turn;
      w->GetWorldPose(pose, turn);
      const float extension = glm::length(w->transform().position() - pose);
      // Compression is travel minus extension, and the target sits at half the travel. With the
      // derived spring the extension is about 0.05, so 0.25 - 0.15 leaves the 0.1 m that Build
      // aimed for.
      const float pastTarget = (kTravel - extension) - 0.5f * kTravel;
      EXPECT_NEAR(w->suspensionSpring.spring * pastTarget, load, load * 0.02f) << mass;
      EXPECT_NEAR(pose.y - kRadius, 0.0f, 1e-3f) << "the wheel stands on the ground";
      EXPECT_NEAR(hit.normal.y, 1.0f, 1e-5f);
    }
  }
}

TEST_F(WheelTest, ALightVehicleOnTheDefaultSuspensionSettlesToo) {
  Floor();
  Vehicle v = Build(1000, {0, 1.2f, 0}, 35000, 4500);
  Settle(v);
  WheelHit hit;
  ASSERT_TRUE(v.fl().GetGroundHit(hit));
  // The default spring of 35000 carries these 2452.5 N with about 0.07 m of sag past the target.
  EXPECT_NEAR(hit.force, 250 * kGravity, 25.0f);
}

TEST_F(WheelTest, ABottomedOutSuspensionHoldsTheBodyUpWithoutBouncing) {
  Floor();
  // Each wheel has to carry 36787 N, but 35000 N/m over the 0.15 m left past the target gives only
  // 5250 N. The end of the travel must hold the rest.
  Vehicle v = Build(15000, {0, 1.2f, 0}, 35000, 4500);  // far too soft for 15 t
  Settle(v);
  // The box's underside is at the mounts: it never reaches the ground.
  EXPECT_GT(v.root->transform().position().y - 0.5f, kRadius - 0.02f);
  EXPECT_LT(glm::length(v.body->velocity()), 1e-3f);
}

TEST_F(WheelTest, AParkedVehicleHoldsOnASlopeWithItsBrakes) {
  // A 6 degree slope falling towards -z.
  SceneObject* slope = Box("Slope", {0, -0.5f, 0}, {60, 1, 60});
  slope->transform().localRotation = engine::math::FromEuler({-6, 0, 0});
  for (float mass : {1000.0f, 15000.0f}) {
    engine().NewScene("Parked");
    slope = Box("Slope", {0, -0.5f, 0}, {60, 1, 60});
    slope->transform().localRotation = engine::math::FromEuler({-6, 0, 0});
    Vehicle v = Build(mass, {0, 1.4f, 0});
    // Tilted like the slope, so the four wheels meet it together and the vehicle does not land on
    // one axle.
    v.root->transform().localRotation = engine::math::FromEuler({-6, 0, 0});
    // For 1000 kg this is 4000 N m a wheel, far above the slope's pull of about 1025 N on the
    // whole vehicle. The friction curve gives no force at zero slip, so a wheel held by the curve
    // alone would have to creep; the ten seconds below would show it.
    for (WheelCollider* w : v.wheels) w->brakeTorque = mass * 4;
    Settle(v);
    const Vec3 parked = v.root->transform().position();
    RunSeconds(10);
    EXPECT_LT(glm::length(v.root->transform().position() - parked), 1e-3f) << mass << " kg creeps";
    EXPECT_LT(glm::length(v.body->velocity()), 1e-3f) << mass << " kg trembles";
    EXPECT_LT(glm::length(v.body->angularVelocity()), 1e-3f) << mass;
  }
}

TEST_F(WheelTest, MotorTorqueDrivesForwardAndTheWheelsRollWithLittleSlip) {
  Floor();
  Vehicle v = Build(1000);
  Settle(v);
  const float startZ = v.root->transform().position().z;
  // Only the rear axle is driven. The front wheels stay free, so their spin can be compared with
  // the ground speed at the end.
  v.rl().motorTorque = v.rr().motorTorque = 400;
  RunSeconds(3);
  // 800 N m on 0.4 m wheels is 2000 N on a tonne: about 2 m/s^2, less the spin-up of the wheels.
  EXPECT_GT(v.forwardSpeed(), 5.0f);
  EXPECT_LT(v.forwardSpeed(), 6.1f);
  EXPECT_GT(v.root->transform().position().z - startZ, 7.0f);
  EXPECT_NEAR(v.root->transform().position().x, 0.0f, 1e-3f) << "straight ahead";
  WheelHit hit;
  ASSERT_TRUE(v.rl().GetGroundHit(hit));
  EXPECT_GT(hit.forwardSlip, 0.0f) << "a driven wheel turns a little faster than the ground";
  EXPECT_LT(hit.forwardSlip, 0.4f) << "below the peak: no wheel spin";
  // Speed over radius is radians per second, and 60 / 2 pi turns that into rpm: 6 m/s gives 15
  // rad/s, about 143 rpm.
  EXPECT_NEAR(v.fl().rpm(), v.forwardSpeed() / kRadius * 60 / 6.2831853f, 1.0f) << "a free wheel rolls with the ground";
}

TEST_F(WheelTest, ARollingVehicleShowsNearlyNoSlipAndBrakesToAStop) {
  Floor();
  Vehicle v = Build(1000);
  Settle(v);
  for (WheelCollider* w : v.wheels) w->motorTorque = 300;
  RunSeconds(4);
  for (WheelCollider* w : v.wheels) w->motorTorque = 0;
  // Time for the slip that the motor needed to die away before rolling slip is measured.
  RunSeconds(0.5);
  const float rolling = v.forwardSpeed();
  ASSERT_GT(rolling, 8.0f);
  for (WheelCollider* w : v.wheels) {
    WheelHit hit;
    ASSERT_TRUE(w->GetGroundHit(hit));
    EXPECT_LT(std::abs(hit.forwardSlip), 0.02f);
    EXPECT_LT(std::abs(hit.sidewaysSlip), 0.02f);
  }
  EXPECT_GT(v.forwardSpeed(), rolling - 0.2f) << "free wheels barely slow it";

  // 1500 N m at 0.4 m asks for 3750 N a wheel, 15000 N in all, more than the vehicle's weight of
  // 9810 N. Grip, not the brake, limits the stop.
  for (WheelCollider* w : v.wheels) w->brakeTorque = 1500;
  RunSeconds(1);
  EXPECT_LT(v.forwardSpeed(), rolling - 4.0f);
  RunSeconds(3);
  EXPECT_NEAR(v.forwardSpeed(), 0.0f, 1e-3f) << "stopped, and not rolling back";
  EXPECT_NEAR(v.fl().rpm(), 0.0f, 1e-2f);
}

TEST_F(WheelTest, PositiveSteerTurnsRightAndNegativeLeft) {
  for (float steer : {15.0f, -15.0f}) {
    engine().NewScene("Steer");
    Floor();
    Vehicle v = Build(1000);
    Settle(v);
    for (WheelCollider* w : v.wheels) w->motorTorque = 200;
    RunSeconds(2);
    v.fl().steerAngle = v.fr().steerAngle = steer;
    RunSeconds(2);
    // Mirrors the left turn onto the right one, so one set of bounds serves both: +x is right, and
    // a right turn spins positively about y.
    const float side = steer > 0 ? 1.0f : -1.0f;
    EXPECT_GT(v.root->transform().position().x * side, 1.0f) << steer;
    EXPECT_GT(v.root->transform().forward().x * side, 0.3f) << steer << ": heading into the turn";
    EXPECT_GT(v.body->angularVelocity().y * side, 0.1f) << steer;
  }
}

TEST_F(WheelTest, TheVisualWheelHangsAtFullTravelInTheAir) {
  Vehicle v = Build(1000, {0, 20, 0});
  RunFrames(1);
  Vec3 pose;
  engine::Quat turn;
  v.fl().GetWorldPose(pose, turn);
  EXPECT_FALSE(v.fl().isGrounded());
  EXPECT_NEAR(glm::length(v.fl().transform().position() - pose), kTravel, 1e-5f);
  // No frame runs before the next read, so the pose has to take the steering angle as it is now,
  // not as it was at the last step.
  v.fl().steerAngle = 90;
  v.fl().GetWorldPose(pose, turn);
  EXPECT_NEAR(glm::length(turn * engine::math::kForward - engine::math::kRight), 0.0f, 1e-4f) << "steered to +x";
}

// A wheel drives the body above it as the hierarchy stands at each step: one added later,
// one moved out from under its body, one taken off it.
TEST_F(WheelTest, AWheelFollowsTheBodyItIsUnderAtEachStep) {
  Floor();
  const Vehicle v = Build(1000);
  Settle(v);
  ASSERT_TRUE(v.fl().isGrounded());
  SceneObject* cart = Create("Cart");
  // The wheel will sit at the cart's origin, 0.5 above the floor and within its reach of 0.3 +
  // 0.4. What keeps it ungrounded at first is the missing body, not the distance.
  cart->transform().localPosition = {10, 0.5f, 0};
  v.fl().object().SetParent(cart, false);
  v.fl().object().transform().localPosition = {0, 0, 0};
  RunFrames(1);
  EXPECT_FALSE(v.fl().isGrounded()) << "under no body: no ground ray";
  EXPECT_TRUE(v.fr().isGrounded()) << "the others still carry the vehicle";
  cart->AddComponent<engine::Rigidbody>()->mass = 50;
  RunFrames(1);
  EXPECT_TRUE(v.fl().isGrounded()) << "the cart's new body rides on it";
  v.fr().SetEnabled(false);
  RunFrames(1);
  EXPECT_FALSE(v.fr().isGrounded());
  v.fr().SetEnabled(true);
  RunFrames(1);
  EXPECT_TRUE(v.fr().isGrounded());
}

TEST_F(WheelTest, TheSameDriveTwiceEndsBitIdentical) {
  auto drive = [this] {
    Floor();
    Vehicle v = Build(5000);
    // Torque acts from the first frame, without settling, so the landing is part of what must
    // repeat.
    for (WheelCollider* w : v.wheels) w->motorTorque = 1500;
    RunSeconds(2);
    v.fl().steerAngle = v.fr().steerAngle = 20;
    v.rl().brakeTorque = 3000;
    RunSeconds(2);
    const Vec3 p = v.root->transform().position();
    const engine::Quat q = v.root->transform().rotation();
    return std::vector<float>{p.x, p.y, p.z, q.x, q.y, q.z, q.w, v.fl().rpm(), v.rl().rpm()};
  };
  const std::vector<float> first = drive();
  engine().NewScene("Again");
  const std::vector<float> second = drive();
  // Compares bits, not values: == would take -0 for 0.
  EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(float)), 0);
}

}  // namespace

namespace {

// Pulled at speed: a rear brake stronger than the tyres' grip locks the rear wheels, and with the
// front wheels turned the back slides out; one weaker slows them as they go on turning. Neither
// ever turns a wheel backwards, so the slip a wheel reports is never more than its ground speed.
TEST_F(WheelTest, ARearBrakeLocksOrSlowsTheWheelsButNeverTurnsThemBackwards) {
  struct Case {
    float torque;
    float steer;
    bool locks;
  };
  // 3000 N m asks for 7500 N at the tyre, three times the 2452 N a rear wheel carries at rest, so
  // it locks. 250 N m asks for 625 N, which grip can supply while the wheel keeps turning.
  for (const Case c : {Case{3000, 15, true}, Case{250, 0, false}}) {
    SCOPED_TRACE("rear brake " + std::to_string(c.torque));
    engine().NewScene("Test");
    Floor();
    Vehicle v = Build(1000);
    Settle(v);
    for (WheelCollider* w : v.wheels) w->motorTorque = 400;
    RunSeconds(5);
    for (WheelCollider* w : v.wheels) w->motorTorque = 0;
    ASSERT_GT(v.forwardSpeed(), 15.0f);
    v.fl().steerAngle = v.fr().steerAngle = c.steer;
    v.rl().brakeTorque = v.rr().brakeTorque = c.torque;
    float slowestSpin = INFINITY, mostSlide = 0;
    for (int step = 0; step < 60; ++step) {
      RunFrames(1);
      for (const WheelCollider* w : {&v.rl(), &v.rr()}) {
        WheelHit hit;
        ASSERT_TRUE(w->GetGroundHit(hit));
        // The body's speed, and the swing of its back as it turns (the wheels are 1.8 m from its middle).
        const float groundSpeed = glm::length(v.body->velocity()) + 1.8f * glm::length(v.body->angularVelocity());
        EXPECT_GT(w->rpm(), -1.0f) << "step " << step;
        // A locked wheel slips by minus its ground speed; anything lower would mean it spins
        // backwards. The 0.5 is tolerance.
        EXPECT_GE(hit.forwardSlip, -groundSpeed - 0.5f) << "step " << step;
        // The first ten steps are left out of the minimum, as the brake needs time to act on the
        // spin.
        if (step >= 10) slowestSpin = std::min(slowestSpin, std::abs(w->rpm()));
        mostSlide = std::max(mostSlide, std::abs(hit.sidewaysSlip));
      }
    }
    if (c.locks) {
      EXPECT_LT(slowestSpin, 1.0f) << "locked";
      EXPECT_GT(mostSlide, 3.0f) << "a locked wheel has no side grip left: the back slides out";
    } else {
      EXPECT_GT(slowestSpin, 100.0f) << "still turning";
      EXPECT_LT(mostSlide, 1.0f);
    }
  }
}

}  // namespace
