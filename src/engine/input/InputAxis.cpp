/*
 * Builds the default binding table. One small builder per kind of control fills in an InputAxis
 * and leaves the other fields at the struct's own defaults, and Defaults() gathers the results
 * into one vector. No state is kept, so each call returns a fresh table.
 */
#include "engine/input/InputAxis.h"

namespace engine {
namespace {

// All four keys have the same type, so swapped arguments still compile: the order is negative,
// positive, then the alternates. The type stays KeyOrMouseButton by default.
InputAxis Keys(std::string name, KeyCode negative, KeyCode positive, KeyCode altNegative, KeyCode altPositive) {
  InputAxis axis;
  axis.name = std::move(name);
  axis.negativeButton = negative;
  axis.positiveButton = positive;
  axis.altNegativeButton = altNegative;
  axis.altPositiveButton = altPositive;
  // A third of a second to full travel and back: steering that feels analogue on keys.
  axis.gravity = 3;
  axis.sensitivity = 3;
  axis.dead = 0.001f;
  // Going from full left to full right restarts at 0 and takes a third of a second, not two
  // thirds.
  axis.snap = true;
  return axis;
}

// A button read as an axis jumps straight to 1 and back.
InputAxis Button(std::string name, KeyCode key) {
  InputAxis axis;
  axis.name = std::move(name);
  axis.positiveButton = key;
  // At 1000 units per second the full travel takes a millisecond, well inside a frame at 60 Hz.
  axis.gravity = 1000;
  axis.sensitivity = 1000;
  axis.dead = 0.001f;
  return axis;
}

InputAxis Mouse(std::string name, InputAxis::MouseAxis which) {
  InputAxis axis;
  axis.name = std::move(name);
  axis.type = InputAxis::Type::MouseMovement;
  axis.mouseAxis = which;
  // A move of 20 pixels reads as 2, so mouse axes can go beyond -1..1.
  axis.sensitivity = 0.1f;
  return axis;
}

InputAxis Pad(std::string name, GamepadAxis which, float dead) {
  InputAxis axis;
  axis.name = std::move(name);
  axis.type = InputAxis::Type::JoystickAxis;
  axis.joystickAxis = which;
  axis.dead = dead;
  return axis;
}

// Lets Button() bind a controller button just like a keyboard key.
KeyCode PadButton(GamepadButton button) { return GamepadButtonKey(button); }

}  // namespace

std::vector<InputAxis> InputAxis::Defaults() {
  // Worn sticks rest a little off centre; triggers spring back to 0.
  constexpr float kStickDead = 0.15f;
  constexpr float kTriggerDead = 0;
  return {
      Keys("Horizontal", KeyCode::LeftArrow, KeyCode::RightArrow, KeyCode::A, KeyCode::D),
      Keys("Vertical", KeyCode::DownArrow, KeyCode::UpArrow, KeyCode::S, KeyCode::W),
      Button("Jump", KeyCode::Space),
      Mouse("Mouse X", MouseAxis::X),
      Mouse("Mouse Y", MouseAxis::Y),
      Mouse("Mouse ScrollWheel", MouseAxis::Wheel),
      Pad("RT", GamepadAxis::RightTrigger, kTriggerDead),
      Pad("LT", GamepadAxis::LeftTrigger, kTriggerDead),
      Pad("Triggers", GamepadAxis::Triggers, kTriggerDead),
      Pad("LeftAnalogHorizontal", GamepadAxis::LeftStickX, kStickDead),
      Pad("LeftAnalogVertical", GamepadAxis::LeftStickY, kStickDead),
      Pad("RightAnalogHorizontal", GamepadAxis::RightStickX, kStickDead),
      Pad("RightAnalogVertical", GamepadAxis::RightStickY, kStickDead),
      Button("A", PadButton(GamepadButton::A)),
      Button("B", PadButton(GamepadButton::B)),
      Button("X", PadButton(GamepadButton::X)),
      Button("Y", PadButton(GamepadButton::Y)),
      Button("Start", PadButton(GamepadButton::Start)),
      Button("Back", PadButton(GamepadButton::Back)),
      Button("LB", PadButton(GamepadButton::LeftShoulder)),
      Button("RB", PadButton(GamepadButton::RightShoulder)),
      Button("LeftAnalogueClick", PadButton(GamepadButton::LeftStick)),
      Button("RightAnalogueClick", PadButton(GamepadButton::RightStick)),
  };
}

}  // namespace engine
