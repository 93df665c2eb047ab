#pragma once

#include <string>
#include <vector>

#include "engine/input/KeyCode.h"

namespace engine {

// One entry of the binding table: a named axis or button and what drives it. Several
// entries may share a name; the name then reads the one pushed furthest from rest.
struct InputAxis {
  enum class Type { KeyOrMouseButton, MouseMovement, JoystickAxis };
  enum class MouseAxis { X, Y, Wheel };

  std::string name;
  Type type = Type::KeyOrMouseButton;
  KeyCode negativeButton = KeyCode::None;
  KeyCode positiveButton = KeyCode::None;
  KeyCode altNegativeButton = KeyCode::None;
  KeyCode altPositiveButton = KeyCode::None;
  // Keys: units per second back to rest once released.
  float gravity = 0;
  // Magnitudes below this read 0; a stick's travel beyond it is stretched back to 0..1.
  float dead = 0;
  // Keys: units per second towards the pressed end. Mouse and sticks: a multiplier.
  float sensitivity = 1;
  // Keys: pressing the opposite direction starts from 0 instead of sliding through it.
  bool snap = false;
  bool invert = false;
  GamepadAxis joystickAxis = GamepadAxis::LeftStickX;
  MouseAxis mouseAxis = MouseAxis::X;

  // The table the game expects: "Horizontal", "Vertical", "Jump", "Mouse X", "Mouse Y" and
  // the controller names ("RT", "LT", "LeftAnalogHorizontal", "A", "Start", ...).
  static std::vector<InputAxis> Defaults();
};

}  // namespace engine
