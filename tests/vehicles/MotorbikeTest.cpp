/*
 * Rides the shipped motorbike on flat ground and checks its speed, lean, reversing, rider pose and
 * replay. Bike spawns the template; the tests then write the controller's inputs directly and step
 * frames, either a fixed number or through DriveUntilSteady. The body and the chassis are measured
 * apart: the rigid body has to stay upright while the chassis rolls by the controller's lean. In
 * the replay test the recorded data takes over both the inputs and the chassis, and the bike's own
 * lean has to hold still meanwhile.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/animation/HumanoidRig.h"
#include "engine/physics/WheelCollider.h"
#include "race/Statistics.h"
#include "replay/ReplayManager.h"
#include "vehicles/BusTestScene.h"
#include "vehicles/Motorbike_Controller.h"

namespace {

class MotorbikeTest : public vehicles_test::BusTest {
 protected:
  // Returns null when the template cannot be loaded. EXPECT is used because ASSERT returns without
  // a value and so cannot stand in a function that returns a pointer. The quaternion is the
  // identity, with w first.
  Motorbike_Controller* Bike(const engine::Vec3& position = {0, 0, 0}) {
    auto original = engine::Template::Load("PlayerVehicles/Motorbike");
    EXPECT_TRUE(original);
    if (!original) return nullptr;
    engine::SceneObject* bike = scene().Instantiate(*original, position, engine::Quat(1, 0, 0, 0));
    auto* controller = bike->GetComponent<Motorbike_Controller>();
    controller->controllable = true;
    return controller;
  }
  // Declaring Body here hides the base class's version for cars inside this fixture.
  static engine::Rigidbody& Body(Motorbike_Controller* bike) { return *bike->object().GetComponent<engine::Rigidbody>(); }
  // Maps an angle above 180 to its negative twin, so 350 reads as -10 and the size of a roll can
  // be compared with a limit.
  static float Roll(Motorbike_Controller* bike) {
    const float z = bike->transform().eulerAngles().z;
    return z > 180 ? z - 360 : z;
  }
  // Drives with these inputs until the shown speed holds for a second, or `limit` seconds.
  void DriveUntilSteady(Motorbike_Controller* bike, float motor, float steer, float limit) {
    bike->motorInput = motor;
    bike->steerInput = steer;
    float last = -1;
    int steady = 0;
    for (int frame = 0; frame < limit / engine::Time::kPhysicsStep && steady < 50; ++frame) {
      RunFrames(1);
      steady = bike->currentSpeed == last ? steady + 1 : 0;
      last = bike->currentSpeed;
    }
  }
};

TEST_F(MotorbikeTest, AtTopSpeedItStaysUprightOnItsWheelsWithFiveSixthsOfTheLock) {
  Ground();
  Motorbike_Controller* bike = Bike({0, 0.1f, -400});
  // The worst roll is kept over the whole run, so a brief wobble on the way to top speed fails
  // too.
  float worstRoll = 0;
  bike->motorInput = 1;
  for (int frame = 0; frame < 30 / engine::Time::kPhysicsStep; ++frame) {
    RunFrames(1);
    worstRoll = std::max(worstRoll, std::fabs(Roll(bike)));
  }
  EXPECT_NEAR(bike->currentSpeed, bike->topSpeed, 1);
  EXPECT_LT(worstRoll, 0.5f) << "a bike's body never rolls; its chassis leans instead";
  EXPECT_NEAR(bike->lean, 0, 1) << "straight ahead";
  EXPECT_GT(bike->transform().position().y, -0.05f) << "on its wheels";
  EXPECT_NEAR(std::fabs(bike->transform().position().x), 0, 0.5f) << "and going straight";
  // No steering is given in this test, yet this reads five sixths of the maximum, so it is the
  // lock available at this speed and not the angle being steered.
  EXPECT_NEAR(bike->currentSteerAngle, bike->maxSteerAngle * 5 / 6, 0.05f);
}

TEST_F(MotorbikeTest, InASteadyTurnItLeansIntoTheTurnByItsYawRate) {
  Ground();
  for (float steer : {0.4f, -0.4f}) {
    SCOPED_TRACE(steer);
    Motorbike_Controller* bike = Bike({0, 0.1f, 0});
    DriveUntilSteady(bike, 0.5f, steer, 20);
    // Speed can hold before the lean has settled, so the turn goes on for two more seconds before
    // measuring.
    RunSeconds(2);
    // Turned into the bike's own axes, y is the yaw rate, positive to the right.
    const engine::Vec3 w = bike->transform().InverseTransformDirection(Body(bike).angularVelocity());
    ASSERT_GT(bike->currentSpeed, 10) << "moving at speed";
    ASSERT_GT(std::fabs(w.y), 0.1f) << "and turning";
    // Turning right (a positive yaw rate) leans right, the chassis's roll negative.
    EXPECT_EQ(bike->lean < 0, steer > 0);
    // The lean opposes the yaw rate in sign and is cut off at the limit on both sides.
    const float expected = std::clamp(-bike->leanAmount * w.y, -bike->maxLeanAngle, bike->maxLeanAngle);
    EXPECT_NEAR(bike->lean, expected, 1.5f);
    EXPECT_LE(std::fabs(bike->lean), bike->maxLeanAngle);
    float chassisRoll = bike->chassis->transform().localEulerAngles().z;
    if (chassisRoll > 180) chassisRoll -= 360;
    EXPECT_NEAR(chassisRoll, bike->lean, 0.01f);
    EXPECT_LT(std::fabs(Roll(bike)), 1.5f) << "the body itself stays upright";
    scene().Destroy(&bike->object());
    // Lets the destroyed bike go before the next one spawns on the same spot.
    RunFrames(1);
  }
}

TEST_F(MotorbikeTest, TheLeanStopsAtItsLimit) {
  Ground();
  Motorbike_Controller* bike = Bike({0, 0.1f, 0});
  // At 400, a yaw rate of 0.2 already asks for a lean of 80 degrees.
  bike->leanAmount = 400;  // any real turn asks for more than the limit
  DriveUntilSteady(bike, 0.6f, 1, 15);
  EXPECT_FLOAT_EQ(bike->lean, -bike->maxLeanAngle);
}

TEST_F(MotorbikeTest, HoldingTheBrakeAtAStandstillBacksItUpToTenAtMost) {
  Ground();
  Motorbike_Controller* bike = Bike({0, 0.1f, 0});
  RunSeconds(1);
  bike->brakeInput = 1;
  float fastest = 0;
  for (int frame = 0; frame < 15 / engine::Time::kPhysicsStep; ++frame) {
    RunFrames(1);
    fastest = std::max(fastest, bike->currentSpeed);
  }
  EXPECT_TRUE(bike->reversing);
  EXPECT_LT(bike->velocityDir.z, -1) << "going backwards";
  // The limiter acts on the speed shown a frame before, so a frame may read one over.
  EXPECT_LE(fastest, Motorbike_Controller::kReverseSpeed + 1);
  // The shown speed is positive in reverse as well, so the direction is checked separately through
  // velocityDir.
  EXPECT_NEAR(bike->currentSpeed, Motorbike_Controller::kReverseSpeed, 1) << "held there";
}

TEST_F(MotorbikeTest, TheRidersHandsStayOnTheGripsAndItsBootsOnThePegs) {
  Ground();
  Motorbike_Controller* bike = Bike({0, 0.1f, 0});
  auto* rig = bike->object().Find("Chassis/Rider")->GetComponent<engine::HumanoidRig>();
  ASSERT_NE(rig, nullptr);
  const engine::SceneObject& bars = *bike->handlebars;
  // Distance between a limb's end bone and its target. Targets are looked up from the handlebars'
  // parent, because the pegs sit beside the bars and not under them.
  auto gap = [&](engine::AvatarIKGoal goal, const char* target) {
    return glm::length(rig->EndBone(goal)->transform().position() - bars.parent()->Find(target)->transform().position());
  };
  // The default lock, wider than the shipped bike's, swings the grips furthest.
  bike->maxSteerAngle = 30;
  float worst = 0, deepestLean = 0, widestLock = 0;
  // Full lock one way, the other, and a lean at speed, checked every frame.
  for (float steer : {1.0f, -1.0f, 0.6f}) {
    bike->steerInput = steer;
    bike->motorInput = 0.5f;
    for (int frame = 0; frame < 200; ++frame) {
      RunFrames(1);
      for (const auto& [goal, target] : {std::pair{engine::AvatarIKGoal::LeftHand, "Handlebars/Grip L"},
                                         std::pair{engine::AvatarIKGoal::RightHand, "Handlebars/Grip R"},
                                         std::pair{engine::AvatarIKGoal::LeftFoot, "Peg L"},
                                         std::pair{engine::AvatarIKGoal::RightFoot, "Peg R"}}) {
        worst = std::max(worst, gap(goal, target));
      }
      deepestLean = std::max(deepestLean, std::fabs(bike->lean));
      widestLock = std::max(widestLock, std::fabs(bike->frontWheelCollider->steerAngle));
    }
  }
  // These two guards keep the test from passing on a bike that hardly moved. At 30 degrees of
  // maximum lock, top speed leaves 30 * 5 / 6 = 25, so more than 25 also shows that the wide lock
  // at low speed was covered.
  EXPECT_GT(deepestLean, 15) << "the check covered a real lean";
  EXPECT_GT(widestLock, 25) << "and the lock";
  EXPECT_LT(worst, 0.003f);
}

TEST_F(MotorbikeTest, AReplayDrivesTheBikeThroughItsInputsAndShowsTheRecordedLean) {
  Ground();
  Motorbike_Controller* bike = Bike({0, 0.1f, 0});
  auto* replay = Create("Replay")->AddComponent<ReplayManager>();
  RunFrames(1);
  replay->GetRacersAndStartRecording({bike->object().GetComponent<Statistics>()});
  bike->motorInput = 0.6f;
  bike->steerInput = 0.5f;
  RunSeconds(4);
  replay->StopRecording();
  const ReplayManager::Racer& record = replay->racers.front();
  ASSERT_EQ(record.motorbikeChassisState.size(), record.vehicleState.size()) << "a chassis pose per frame";
  EXPECT_FLOAT_EQ(record.vehicleState[record.vehicleState.size() - 1].Throttle, 0.6f);

  // The inputs are zeroed so that any throttle seen during playback must come from the recording.
  bike->motorInput = bike->steerInput = 0;
  const float leanBefore = bike->lean;
  replay->ViewReplay();
  // 150 frames are 3 s of the 4 s recorded, so playback stays inside the recording.
  for (int frame = 0; frame < 150; ++frame) {
    RunFrames(1);
    const size_t at = static_cast<size_t>(replay->CurrentFrame);
    ASSERT_LT(at, record.motorbikeChassisState.size());
    // The dot product of two unit quaternions is the cosine of half the angle between them, so
    // 0.99999 allows about half a degree.
    EXPECT_GT(glm::dot(bike->chassis->transform().localRotation, record.motorbikeChassisState[at]), 0.99999f);
    EXPECT_FLOAT_EQ(bike->motorInput, record.vehicleState[at].Throttle);
  }
  EXPECT_FLOAT_EQ(bike->lean, leanBefore) << "the bike's own lean waits while the replay poses its chassis";
  replay->ExitReplay();
  EXPECT_FALSE(bike->playbackPosesChassis);
}

}  // namespace
