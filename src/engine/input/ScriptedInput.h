#pragma once

#include <string>

#include "engine/core/Math.h"
#include "engine/input/KeyCode.h"

namespace engine {

// Input that tests and headless drivers script frame by frame: what is pressed, moved or
// touched here reads from the next frame on, exactly as if a player had done it between
// two frames.
class ScriptedInput {
 public:
  static void PressKey(KeyCode key);
  static void ReleaseKey(KeyCode key);
  // Presses and releases in one go: Down and Up in the next frame, never held.
  static void TapKey(KeyCode key);

  static void ConnectGamepad(bool connected = true);
  static void PressButton(GamepadButton button);
  static void ReleaseButton(GamepadButton button);
  // Sticks -1..1 (right and up positive), triggers 0..1.
  static void SetGamepadAxis(GamepadAxis axis, float value);

  // Pins a named axis to a value until cleared, whatever its binding says.
  static void SetAxis(const std::string& name, float value);
  static void ClearAxis(const std::string& name);

  // Pixels from the bottom-left; "Mouse X"/"Mouse Y" see the move from the last position.
  static void MoveMouse(const Vec2& position);
  static void PressMouseButton(int button);
  static void ReleaseMouseButton(int button);

  static void BeginTouch(int fingerId, const Vec2& position);
  static void MoveTouch(int fingerId, const Vec2& position);
  static void EndTouch(int fingerId);
  static void CancelTouch(int fingerId);

  // In g, as Input::acceleration() reads it.
  static void SetAcceleration(const Vec3& acceleration);

  static void ReleaseAll();
};

}  // namespace engine
