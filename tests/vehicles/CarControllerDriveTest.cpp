/*
 * Drives buses through the physics and checks the controller's rules for gears, speed limit,
 * nitro, brakes, reverse, drag, drift races and steering. The tests write the input fields
 * directly, step the engine and read back wheel torques, speed and position. A frame is one
 * physics step, fifty to the second, so loops such as 40 * 50 count seconds. Most checks on motion
 * first let the bus settle on its springs, since that movement would otherwise disturb the
 * measurement.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/Log.h"
#include "engine/physics/WheelCollider.h"
#include "race/RaceManager.h"
#include "vehicles/BusTestScene.h"
#include "vehicles/Car_Controller.h"

namespace {

using vehicles_test::BusTest;

class CarControllerDriveTest : public BusTest {
 protected:
  // Full throttle until the shown speed has not changed for a second, or `limit` seconds.
  void FullThrottleUntilSteady(Car_Controller* car, float limit) {
    // The throttle stays on after the return, and callers rely on that.
    car->motorInput = 1;
    float last = -1;
    int steady = 0;
    for (int frame = 0; frame < limit / engine::Time::kPhysicsStep && steady < 50; ++frame) {
      RunFrames(1);
      // An exact comparison works because the shown speed is a whole number; any change starts the
      // count of fifty equal frames again.
      steady = car->currentSpeed == last ? steady + 1 : 0;
      last = car->currentSpeed;
    }
  }
  // Indices 0 and 1 are the front wheels, 2 and 3 the rear ones.
  static engine::WheelCollider& Wheel(Car_Controller* car, int i) { return *car->wheelcolliderList[static_cast<size_t>(i)]; }
};

TEST_F(CarControllerDriveTest, BusAtRestSettlesAndThenStaysPut) {
  struct Case {
    float pitch;
    float handbrake;
  };
  // On the flat the tyres' rolling resistance holds a bus with no input at all; on a slope it
  // takes the handbrake.
  for (const Case c : {Case{0.0f, 0.0f}, Case{0.0f, 1.0f}, Case{-6.0f, 1.0f}}) {
    SCOPED_TRACE(c.pitch);
    SCOPED_TRACE(c.handbrake);
    Ground(c.pitch);
    Car_Controller* car = Bus({0, 0.2f, 0});
    car->handbrakeInput = c.handbrake;
    RunSeconds(3);
    // The reference is taken after three seconds, so the drop from 0.2 m and the springs' movement
    // do not count as creeping.
    const engine::Vec3 settled = Position(car);
    RunSeconds(10);
    EXPECT_LT(glm::length(Position(car) - settled), 0.01f);
    EXPECT_EQ(car->currentSpeed, 0);
    EXPECT_GT(settled.y, -0.2f) << "stands on its wheels, not its hull";
    scene().Destroy(&car->object());
    // The next case tilts its slab differently, and the old one would otherwise still be lying
    // across it.
    scene().Destroy(scene().Find("Ground"));
    RunFrames(1);
  }
}

TEST_F(CarControllerDriveTest, GearTableFollowsTopSpeedAndGearCount) {
  struct Case {
    float topSpeed;
    int gears;
    std::vector<float> table;
  };
  // Entries start at 0 and rise in steps of topSpeed / gears, but the last is topSpeed + 60, which
  // the bus cannot reach. For 150 and 6 the step is 25, giving 0 to 100 and then 210; for 80 and 4
  // it is 20, giving 0, 20, 40 and then 140.
  const Case cases[] = {
      {150, 6, {0, 25, 50, 75, 100, 210}},
      {80, 4, {0, 20, 40, 140}},
      {60, 2, {0, 120}},
      {60, 1, {0, 120}},  // fewer than two gears cannot make a table
  };
  for (const Case& c : cases) {
    auto* car = Create("Car")->AddComponent<Car_Controller>();
    // Set before the first frame, because that frame builds the table, moves the gear from 0 to 1
    // and takes over the speed limit.
    car->topSpeed = c.topSpeed;
    car->numberOfGears = c.gears;
    EXPECT_EQ(car->currentGear, 0);
    RunFrames(1);
    EXPECT_EQ(car->gearSpeeds, c.table) << c.topSpeed << " with " << c.gears;
    EXPECT_EQ(car->currentGear, 1);
    EXPECT_EQ(car->speedLimit, c.topSpeed);
  }
}

TEST_F(CarControllerDriveTest, FullThrottleShiftsUpThroughTheTableAndHoldsTopSpeed) {
  Ground();
  // Starts near the rear end of the 1000 m slab, which leaves about 950 m of road ahead.
  Car_Controller* car = Bus({0, 0, -450});
  RunSeconds(1);
  car->motorInput = 1;
  std::vector<int> gears{car->currentGear};
  float maxSpeed = 0;
  for (int frame = 0; frame < 40 * 50; ++frame) {
    // Speed and gear are read before the step, since a shift is judged on the speed the previous
    // frame left behind.
    const float before = car->currentSpeed;
    const int gear = car->currentGear;
    RunFrames(1);
    if (car->currentGear != gear) {
      // Up one at a time, at the table entry of the gear being left, judged on last frame's speed.
      EXPECT_EQ(car->currentGear, gear + 1);
      EXPECT_GE(before, car->gearSpeeds[static_cast<size_t>(gear)]);
      gears.push_back(car->currentGear);
    }
    maxSpeed = std::max(maxSpeed, car->currentSpeed);
  }
  // Gears count from 1 and index the table directly, so a table of six entries ends at gear 5 and
  // the expected list is 1, 2, 3, 4, 5.
  const int last = static_cast<int>(car->gearSpeeds.size()) - 1;
  std::vector<int> expected;
  for (int g = 1; g <= last; ++g) expected.push_back(g);
  EXPECT_EQ(gears, expected) << "up to the last gear, whose entry is out of reach";
  EXPECT_NEAR(car->currentSpeed, car->topSpeed, 1);
  EXPECT_LE(maxSpeed, car->topSpeed + 1);
}

TEST_F(CarControllerDriveTest, NitroRaisesTheLimitByItsAddedSpeedOnlyWhileItBurns) {
  Ground();
  Car_Controller* car = Bus({0, 0, -450});
  RunSeconds(1);
  // The bus must already be held at its normal limit, so that speed above it can only come from
  // the nitro.
  FullThrottleUntilSteady(car, 40);
  // Kept aside because burning nitro changes the topSpeed field itself.
  const float top = car->topSpeed;
  ASSERT_NEAR(car->currentSpeed, top, 1);

  car->usingNitro = true;
  float maxSpeed = 0;
  // Ends only because the throttle is still on from the run-up: without throttle the tank does not
  // burn. The raised limit still holds in the frame that empties the tank.
  while (car->nitroCapacity > 0) {
    RunFrames(1);
    EXPECT_EQ(car->topSpeed, top + car->nitroAddedSpeed);
    maxSpeed = std::max(maxSpeed, car->currentSpeed);
  }
  EXPECT_NEAR(maxSpeed, top + car->nitroAddedSpeed, 1);
  EXPECT_LE(maxSpeed, top + car->nitroAddedSpeed + 1);
  // Empty: the limit drops back and the limiter pulls the bus down to it at once.
  RunFrames(3);
  EXPECT_EQ(car->topSpeed, top);
  EXPECT_NEAR(car->currentSpeed, top, 1);
}

TEST_F(CarControllerDriveTest, BrakeSlowsWithLightsOnAndHandbrakeActsOnTheRearOnly) {
  Ground();
  Car_Controller* car = Bus({0, 0, -450});
  RunSeconds(1);
  car->motorInput = 1;
  RunSeconds(8);
  car->motorInput = 0;
  const float brakeTorque = car->brakeTorque;
  const float handbrake = car->handbrakeTourque;

  struct Case {
    // Inputs between 0 and 1 for the foot brake and the handbrake.
    float brake, hand;
    float front, rear;  // brake torque per wheel after a step
  };
  // The foot brake also leaves the front wheels free. With both inputs set the handbrake decides
  // alone: brake 1 and handbrake 0.5 give half the handbrake torque, neither the full brake torque
  // nor a sum.
  for (const Case& c : {Case{1, 0, 0, brakeTorque}, Case{0.5f, 0, 0, 0.5f * brakeTorque},
                        Case{1, 0.5f, 0, 0.5f * handbrake}, Case{0, 1, 0, handbrake}}) {
    car->brakeInput = c.brake;
    car->handbrakeInput = c.hand;
    RunFrames(1);
    SCOPED_TRACE(testing::Message() << "brake " << c.brake << " handbrake " << c.hand);
    for (int i = 0; i < 2; ++i) EXPECT_EQ(Wheel(car, i).brakeTorque, c.front);
    for (int i = 2; i < 4; ++i) EXPECT_EQ(Wheel(car, i).brakeTorque, c.rear);
    // The lamps follow the foot brake alone and need more than 0.3, so 0.5 lights them and a full
    // handbrake does not.
    EXPECT_EQ(car->brakelightGroup->activeSelf(), c.brake > 0.3f);
  }

  car->brakeInput = 1;
  car->handbrakeInput = 0;
  const float start = car->currentSpeed;
  // The bus needs enough speed left for a drop of more than 5 to be measured without coming to a
  // stop.
  ASSERT_GT(start, 20);
  RunSeconds(1);
  EXPECT_LT(car->currentSpeed, start - 5) << "a full brake takes more than 5 mph a second";
  RunSeconds(10);
  // By now the held brake may have switched to reverse, which must not go together with a forward
  // velocityDir.z.
  EXPECT_FALSE(car->reversing && car->velocityDir.z > 0.01f);
}

TEST_F(CarControllerDriveTest, BrakeHeldAtAStandstillReversesFromTheNextStep) {
  Ground();
  Car_Controller* car = Bus();
  RunSeconds(2);
  ASSERT_FALSE(car->reversing);
  car->brakeInput = 1;

  RunFrames(1);  // this step still brakes
  // Wheel torques follow the mode left by the step before, so the reversing flag and the lower
  // limit show up one step ahead of the backward drive.
  EXPECT_EQ(Wheel(car, 2).motorTorque, 0);
  EXPECT_EQ(Wheel(car, 2).brakeTorque, car->brakeTorque);
  EXPECT_TRUE(car->reversing);
  EXPECT_EQ(car->speedLimit, car->maxReverseSpeed);

  RunFrames(1);  // and this one drives backwards, without brakes
  // In reverse the brake input acts as throttle: the torque is negative and the brakes are
  // released, though brakeInput is still 1.
  for (int i = 2; i < 4; ++i) EXPECT_EQ(Wheel(car, i).motorTorque, -car->engineTorque);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Wheel(car, i).brakeTorque, 0);

  const float z = Position(car).z;
  float fastest = 0;
  for (int frame = 0; frame < 25 * 50; ++frame) {
    RunFrames(1);
    fastest = std::max(fastest, car->currentSpeed);
  }
  EXPECT_LT(Position(car).z, z - 20);
  // The shown speed has no sign, so it is compared with the reverse limit as a positive number.
  EXPECT_NEAR(car->currentSpeed, car->maxReverseSpeed, 1);
  EXPECT_LE(fastest, car->maxReverseSpeed + 1);

  // Letting go of the brake ends reverse mode.
  car->brakeInput = 0;
  RunFrames(1);
  EXPECT_FALSE(car->reversing);
  EXPECT_EQ(car->speedLimit, car->topSpeed);
}

TEST_F(CarControllerDriveTest, CoastingDragOpposesTravelAboveOneMetrePerSecond) {
  // The same roll twice, with and without the drive step: the difference is the drag alone.
  struct Case {
    float speed;   // m/s along the bus, negative backwards
    float effect;  // the change of speed the drag adds, m/s, along +z
  };
  // The sign of the effect is opposite to the travel, and below 1 m/s there is no drag at all.
  for (const Case& c : {Case{10, -1}, Case{-6, 1}, Case{0.9f, 0}}) {
    float end[2];
    // The undriven run comes first, because the driven one is compared with it. Rolling resistance
    // slows both alike and drops out of the difference.
    for (int driven = 0; driven < 2; ++driven) {
      Ground();
      Car_Controller* car = Bus({0, 0, 0}, 0, "PlayerVehicles/CityBus", driven == 1);
      RunSeconds(2);
      // Given only after the bus has settled, so both runs start their measured second at exactly
      // this speed.
      Body(car).SetVelocity({0, 0, c.speed});
      RunSeconds(1);
      end[driven] = Body(car).velocity().z;
      if (driven == 1) {
        // A force of 250 N over one second changes the speed by 250 / mass: 0.025 m/s for a bus of
        // 10000 kg.
        const float expected = c.effect * 250 / Body(car).mass * 1.0f;
        SCOPED_TRACE(c.speed);
        EXPECT_NEAR(end[1] - end[0], expected, 0.2f * 250 / Body(car).mass + 1e-4f);
      }
      scene().Destroy(&car->object());
      scene().Destroy(scene().Find("Ground"));
      RunFrames(1);
    }
  }
}

TEST_F(CarControllerDriveTest, SpeedIsAWholeNumberRoundedHalfToEvenInTheVehiclesUnit) {
  auto* body = Create("Body")->AddComponent<engine::Rigidbody>();
  // Nothing carries this body, so gravity would add a downward speed to the one being set.
  body->useGravity = false;
  auto* car = body->object().AddComponent<Car_Controller>();
  RunFrames(1);
  struct Case {
    Car_Controller::SpeedUnit unit;
    float shown;     // the raw speed in that unit
    float expected;
  };
  using Unit = Car_Controller::SpeedUnit;
  // Ties go to the even neighbour, so 2.5 becomes 2 and 3.5 becomes 4; ordinary rounding would
  // turn 2.5 into 3.
  for (const Case& c : {Case{Unit::KPH, 2.5f, 2}, Case{Unit::KPH, 3.5f, 4}, Case{Unit::MPH, 2.5f, 2},
                        Case{Unit::MPH, 3.5f, 4}, Case{Unit::MPH, 61.4f, 61}, Case{Unit::KPH, 0, 0}}) {
    car->_speedUnit = c.unit;
    const float factor = c.unit == Unit::MPH ? 2.237f : 3.6f;
    // A velocity whose product with the factor is exactly the raw value, backwards and sideways.
    float metres = c.shown / factor;
    while (metres * factor < c.shown) metres = std::nextafter(metres, 1e9f);
    while (metres * factor > c.shown) metres = std::nextafter(metres, -1e9f);
    // A tie needs the product to be exactly .5. One bit more or less would round to the nearest
    // number and test nothing about ties.
    ASSERT_EQ(metres * factor, c.shown) << "no velocity gives this raw speed exactly";
    body->SetVelocity({0, 0, -metres});
    EXPECT_EQ(car->CalculateSpeed(), c.expected) << c.shown;
  }
  // The whole velocity counts, not just its forward part: the length of (3, 0, -4) is 5 m/s, times
  // 3.6 is 18.
  body->SetVelocity({3, 0, -4});
  car->_speedUnit = Unit::KPH;
  EXPECT_EQ(car->CalculateSpeed(), 18);
}

TEST_F(CarControllerDriveTest, DriftRaceMakesEveryBusRearDrivenWithoutAssists) {
  struct Case {
    RaceManager::RaceType race;
    int logLines;
  };
  for (const Case& c : {Case{RaceManager::RaceType::Drift, 1}, Case{RaceManager::RaceType::Circuit, 0}}) {
    // Starts before the buses exist, so that a line logged in their first frames is counted.
    engine::LogCapture capture;
    auto* manager = Create("RaceManager")->AddComponent<RaceManager>();
    // The race type must stand before the first frame, in which the buses adapt to it.
    manager->_raceType = c.race;
    Ground();
    Car_Controller* minibus = Bus({-10, 0, 0}, 0, "PlayerVehicles/Minibus");
    Car_Controller* city = Bus({10, 0, 0}, 0, "PlayerVehicles/CityBus");
    ASSERT_EQ(minibus->_propulsion, Car_Controller::Propulsion::FWD);
    // Read before any frame has run, since a drift race sets it to 0.
    const float helper = city->steerHelper;
    RunFrames(2);
    const bool drift = c.race == RaceManager::RaceType::Drift;
    EXPECT_EQ(capture.Count("Setting propulsion to RWD for the drift race"), c.logLines);
    EXPECT_EQ(minibus->_propulsion, drift ? Car_Controller::Propulsion::RWD : Car_Controller::Propulsion::FWD);
    EXPECT_EQ(city->steerHelper, drift ? 0 : helper);
    // Inside a race the countdown releases the buses.
    EXPECT_FALSE(minibus->controllable);
    minibus->controllable = true;
    minibus->motorInput = 1;
    RunFrames(2);
    // First wheel of the driven axle: 2 for the rear, 0 for the front. 2 - driven is then the
    // first wheel of the other axle.
    const int driven = drift ? 2 : 0;
    EXPECT_GT(Wheel(minibus, driven).motorTorque, 0);
    EXPECT_EQ(Wheel(minibus, 2 - driven).motorTorque, 0);
    if (drift) {
      EXPECT_EQ(Wheel(minibus, 2).sidewaysFriction.stiffness, 1);
    }
    for (const char* name : {"RaceManager", "Ground", "Minibus(Clone)", "CityBus(Clone)"}) {
      // Find returns one object at a time, and the frame after each Destroy lets it disappear
      // before the next search.
      while (engine::SceneObject* o = scene().Find(name)) {
        scene().Destroy(o);
        RunFrames(1);
      }
    }
  }
}

TEST_F(CarControllerDriveTest, SteeringAtSpeedTurnsACircleThatWidensWithSpeed) {
  std::vector<float> radii;
  for (float speed : {15.0f, 25.0f, 35.0f}) {
    Ground();
    Car_Controller* car = Bus({0, 0, 0});
    car->topSpeed = speed;  // the limiter holds the speed
    RunSeconds(1);
    car->motorInput = 1;
    car->steerInput = 1;
    // Long enough to reach the limit and a steady circle before measuring starts.
    RunSeconds(15);
    const float yaw0 = car->transform().eulerAngles().y;
    const engine::Vec3 p0 = Position(car);
    RunSeconds(1);
    float turned = car->transform().eulerAngles().y - yaw0;
    // The yaw wraps at 360: from 350 to 10 the difference is -340, which becomes 20. This holds
    // while the bus makes less than a full turn in the measured second.
    if (turned < 0) turned += 360;
    EXPECT_GT(turned, 0) << "steering right turns right";
    const float travelled = glm::length(Position(car) - p0);
    // Radius is arc over angle, with the straight distance standing in for the arc: 10 m over 60
    // degrees gives 10 / 1.047, about 9.5 m, slightly less than the true circle.
    radii.push_back(travelled / glm::radians(turned));
    EXPECT_NEAR(car->currentSpeed, speed, 1);
    scene().Destroy(&car->object());
    scene().Destroy(scene().Find("Ground"));
    RunFrames(1);
  }
  EXPECT_LT(radii[0], radii[1]);
  EXPECT_LT(radii[1], radii[2]);
  EXPECT_GT(radii[0], 8) << "no tighter than a bus can turn";
}

}  // namespace
