#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "engine/animation/HumanoidRig.h"
#include "engine/physics/WheelCollider.h"
#include "vehicles/BusTestScene.h"
#include "vehicles/IKRacer.h"

namespace {

using vehicles_test::BusTest;
using Goal = engine::AvatarIKGoal;

class BusDriverTest : public BusTest, public ::testing::WithParamInterface<const char*> {};

// Every bus has its driver at the wheel: through full lock both ways and back, the hands stay
// on the rim the wheel turns with and the shoes on the pedals, frame after frame.
TEST_P(BusDriverTest, TheDriversHandsStayOnTheTurningWheelAndItsShoesOnThePedals) {
  Ground();
  Car_Controller* car = Bus({0, 0, 0}, 0, std::string("PlayerVehicles/") + GetParam());
  ASSERT_TRUE(car);
  engine::SceneObject& bus = car->object();
  engine::SceneObject* driver = bus.Find("Driver");
  ASSERT_NE(driver, nullptr);
  ASSERT_NE(driver->GetComponent<IKRacer>(), nullptr);
  auto* rig = driver->GetComponent<engine::HumanoidRig>();
  ASSERT_NE(rig, nullptr);
  ASSERT_TRUE(car->steeringWheel);
  const engine::SceneObject& wheel = *car->steeringWheel;
  auto gap = [&](Goal goal, const char* target) {
    return glm::length(rig->EndBone(goal)->transform().position() - bus.Find(target)->transform().position());
  };
  auto turn = [&] {
    // The wheel's roll in the bus's frame: its turn about its own column.
    const engine::Vec3 up = glm::inverse(bus.transform().rotation()) * (wheel.transform().rotation() * engine::Vec3(0, 1, 0));
    return glm::degrees(std::atan2(up.x, up.y));
  };
  float worst = 0, widestTurn = 0;
  for (float steer : {1.0f, -1.0f, 0.0f}) {
    car->steerInput = steer;
    car->motorInput = 0.3f;
    for (int frame = 0; frame < 150; ++frame) {
      RunFrames(1);
      for (const auto& [goal, target] : {std::pair{Goal::LeftHand, "Cab/Steering Wheel/Grip L"},
                                         std::pair{Goal::RightHand, "Cab/Steering Wheel/Grip R"},
                                         std::pair{Goal::LeftFoot, "Cab/Pedal L"},
                                         std::pair{Goal::RightFoot, "Cab/Pedal R"}}) {
        worst = std::max(worst, gap(goal, target));
      }
      widestTurn = std::max(widestTurn, std::fabs(turn()));
    }
    // The wheel turns twice the road wheels' angle, the way the steering goes.
    if (steer != 0) EXPECT_NEAR(turn(), 2 * car->FL_WheelCollider->steerAngle, 3) << "steer " << steer;
  }
  EXPECT_GT(widestTurn, 40) << "the check covered the wheel well round";
  EXPECT_NEAR(turn(), 0, 3) << "and straight again";
  EXPECT_LT(worst, 0.003f);
}

INSTANTIATE_TEST_SUITE_P(Buses, BusDriverTest,
                         ::testing::Values("CityBus", "Coach", "SchoolBus", "DoubleDecker", "Minibus"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
