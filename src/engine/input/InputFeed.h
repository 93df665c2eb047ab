#pragma once

#include <string>

#include "engine/core/Math.h"
#include "engine/input/KeyCode.h"

namespace engine {

// Where input sources (SDL, the scripted one) report what happened since the last frame.
// Nothing here is visible to readers until the next Input::BeginFrame folds it in, so a
// press between two frames reads as Down for exactly the one frame after it.
class InputFeed {
 public:
  static void Key(KeyCode key, bool down);
  static void MouseMoved(const Vec2& position, const Vec2& delta);
  // A move whose delta is taken from the last known position.
  static void MouseMovedTo(const Vec2& position);
  static void MouseWheel(const Vec2& delta);
  // A disconnect lets go of every controller button and centres its axes.
  static void GamepadConnected(bool connected);
  // Triggers is derived and not fed.
  static void GamepadAxisMoved(GamepadAxis axis, float value);
  static void FingerDown(int fingerId, const Vec2& position);
  static void FingerMoved(int fingerId, const Vec2& position);
  static void FingerUp(int fingerId, const Vec2& position);
  static void FingerUp(int fingerId);  // where it last was
  static void FingerCanceled(int fingerId);
  static void Acceleration(const Vec3& gravityInG);  // also marks the accelerometer present
  static void AccelerometerPresent(bool present);
  // Replaces a named axis's value (both smoothed and raw) until cleared; headless drivers
  // and tests steer through this.
  static void OverrideAxis(const std::string& name, float value);
  static void ClearOverride(const std::string& name);
  // Lets go of everything: keys, buttons, fingers, overrides.
  static void ReleaseAll();
};

}  // namespace engine
