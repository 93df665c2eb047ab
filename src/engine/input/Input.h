#pragma once

// The engine's input, read by game code: named axes and buttons of the binding table, keys,
// the mouse, the first game controller, touches and the accelerometer. The state moves on
// once per frame, at its start, so every reader in a frame sees the same values; a key's
// Down and Up hold for exactly the frame after the event.

#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/input/InputAxis.h"
#include "engine/input/KeyCode.h"

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;
  Vec2 position{0, 0};       // pixels from the bottom-left of the screen
  Vec2 deltaPosition{0, 0};  // since the last frame
  TouchPhase phase = TouchPhase::Began;
};

class Input {
 public:
  // Named axes, -1..1 for keys and sticks (mouse axes are movement x sensitivity). Keys
  // rise and fall at the binding's rates; the raw value is where they head, unsmoothed.
  // An unknown name logs one error and reads 0.
  static float GetAxis(std::string_view name);
  static float GetAxisRaw(std::string_view name);
  // Held / went down / came up: the positive buttons of the named entries.
  static bool GetButton(std::string_view name);
  static bool GetButtonDown(std::string_view name);
  static bool GetButtonUp(std::string_view name);

  static bool GetKey(KeyCode key);
  static bool GetKeyDown(KeyCode key);
  static bool GetKeyUp(KeyCode key);
  // 0 left, 1 right, 2 middle.
  static bool GetMouseButton(int button);
  static bool GetMouseButtonDown(int button);
  static bool GetMouseButtonUp(int button);

  // Pixels from the bottom-left of the screen.
  static Vec2 mousePosition();
  static Vec2 mouseScrollDelta();
  // Every finger on the screen, in the order they touched it.
  static const std::vector<Touch>& touches();
  static int touchCount() { return static_cast<int>(touches().size()); }
  // In g, pointing where gravity pulls in the device's frame: lying flat face up reads
  // (0, 0, -1); tilted to the right, x grows.
  static Vec3 acceleration();
  // The device has an accelerometer (tilt steering reads nothing without one).
  static bool accelerometerPresent();
  // Any key, mouse button or controller button held / gone down this frame.
  static bool anyKey();
  static bool anyKeyDown();

  static bool gamepadConnected();
  // The first controller's axis as the pad reports it (no dead zone); 0 with no pad.
  static float GetGamepadAxis(GamepadAxis axis);

  static const std::vector<InputAxis>& axes();
  // Replaces the binding table; smoothed values start again from rest.
  static void SetAxes(std::vector<InputAxis> axes);

  // Engine side: back to the default table with nothing held (a new engine), and the
  // start of a frame.
  static void Reset();
  static void BeginFrame(float unscaledDelta);
};

}  // namespace engine
