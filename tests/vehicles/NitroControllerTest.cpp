/*
 * Checks which vehicle the nitro button reaches. The bridge and the car controller each publish
 * their latest instance in a static, and the tests create objects in a chosen order to decide what
 * those point to. A press is remembered in PlayerNitro and passed on to the player's bike or else
 * to the latest car, if there is one.
 */
#include "vehicles/NitroController.h"

#include <gtest/gtest.h>

#include "engine/core/Reflection.h"
#include "support/GameTest.h"
#include "vehicles/Car_Controller.h"
#include "vehicles/Motorbike_Controller.h"

namespace {

class NitroControllerTest : public testing_support::GameTest {};

TEST_F(NitroControllerTest, ButtonSwitchesNitroOfTheCarCreatedLast) {
  auto* first = Create("Bus A")->AddComponent<Car_Controller>();
  auto* last = Create("Bus B")->AddComponent<Car_Controller>();
  // Exists only to be replaced: the bridge created after it must become the instance.
  Create("Old button")->AddComponent<NitroController>();
  auto* bridge = Create("Nitro button")->AddComponent<NitroController>();
  ASSERT_EQ(Car_Controller::instance.get(), last);
  ASSERT_EQ(NitroController::instance.get(), bridge);

  // Buttons reach the bridge by method name.
  struct Step {
    const char* method;
    bool expected;
  };
  // Switching on a second time shows that off does not leave the bridge stuck.
  for (const Step& step : {Step{"OnNitro", true}, Step{"OffNitro", false}, Step{"OnNitro", true}}) {
    ASSERT_TRUE(engine::CallMethod(*bridge, step.method)) << step.method;
    EXPECT_EQ(bridge->PlayerNitro, step.expected) << step.method;
    EXPECT_EQ(last->usingNitro, step.expected) << step.method;
    EXPECT_FALSE(first->usingNitro) << step.method;
  }
}

TEST_F(NitroControllerTest, ButtonWithoutAnyCarOnlyRemembersThePress) {
  // The static outlives a single test, so it is cleared instead of relying on what ran before.
  Car_Controller::instance = nullptr;
  auto* bridge = Create("Nitro button")->AddComponent<NitroController>();
  bridge->OnNitro();
  EXPECT_TRUE(bridge->PlayerNitro);

  // A car that was destroyed leaves the bridge nothing to switch either.
  engine::SceneObject* bus = Create("Bus");
  bus->AddComponent<Car_Controller>();
  scene().Destroy(bus);
  RunFrames(1);
  // Nobody resets the instance here; it empties by itself once the car is gone.
  EXPECT_FALSE(Car_Controller::instance);
  bridge->OffNitro();
  EXPECT_FALSE(bridge->PlayerNitro);
}

TEST_F(NitroControllerTest, ButtonReachesThePlayersBikeAndNoOpponentsBus) {
  engine::SceneObject* rider = Create("Player Bike");
  rider->tag = "Player";
  auto* bike = rider->AddComponent<Motorbike_Controller>();
  auto* opponent = Create("Opponent Bus")->AddComponent<Car_Controller>();
  // The opponent is the latest car and would receive the nitro if no player's bike were present.
  ASSERT_EQ(Car_Controller::instance.get(), opponent);
  auto* bridge = Create("Nitro button")->AddComponent<NitroController>();
  for (bool on : {true, false, true}) {
    on ? bridge->OnNitro() : bridge->OffNitro();
    EXPECT_EQ(bike->usingNitro, on);
    EXPECT_FALSE(opponent->usingNitro);
  }
}

}  // namespace
