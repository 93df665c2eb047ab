#pragma once

#include <gtest/gtest.h>

#include "cameras/PlayerCamera.h"
#include "engine/core/Scene.h"
#include "engine/input/ScriptedInput.h"
#include "input/InputManager.h"
#include "input/PlayerControl.h"
#include "support/GameTest.h"
#include "vehicles/Car_Controller.h"
#include "vehicles/Motorbike_Controller.h"

namespace input_test {

// A vehicle whose controller only holds the inputs it is given (its own behaviour is off), a
// player camera, and the binding record; player control starts on the next frame.
class InputTest : public testing_support::GameTest {
 protected:
  ~InputTest() override { engine::ScriptedInput::ReleaseAll(); }

  // `onBike` puts the player on a motorbike instead of a bus.
  void Build(PlayerControl::InputTypes type, bool withBindings = true, bool onBike = false) {
    if (withBindings) bindings = Create("InputManager")->AddComponent<InputManager>();
    camera = Create("Player Camera")->AddComponent<PlayerCamera>();
    vehicle = Create(onBike ? "Bike" : "Bus");
    if (onBike) {
      bike = vehicle->AddComponent<Motorbike_Controller>();
      bike->SetEnabled(false);
    } else {
      car = vehicle->AddComponent<Car_Controller>();
      car->SetEnabled(false);
    }
    control = vehicle->AddComponent<PlayerControl>();
    control->inputType = type;
  }

  InputManager* bindings = nullptr;
  PlayerCamera* camera = nullptr;
  engine::SceneObject* vehicle = nullptr;
  Car_Controller* car = nullptr;
  Motorbike_Controller* bike = nullptr;
  PlayerControl* control = nullptr;
};

}  // namespace input_test
