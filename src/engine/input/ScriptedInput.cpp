/*
 * Forwards scripted actions to InputFeed, the same entry point the SDL source uses, so both take
 * one path to the readers. It keeps no state of its own; calls take effect when the next frame
 * folds the feed in.
 */
#include "engine/input/ScriptedInput.h"

#include "engine/input/InputFeed.h"

namespace engine {

namespace {
// Past this range a button would turn into some other key: 5 gives JoystickButton0 and -1 gives
// BackQuote, their neighbours in the key list. Such buttons are ignored.
bool ValidMouseButton(int button) { return button >= 0 && button < kMouseButtonCount; }
}  // namespace

void ScriptedInput::PressKey(KeyCode key) { InputFeed::Key(key, true); }
void ScriptedInput::ReleaseKey(KeyCode key) { InputFeed::Key(key, false); }
// The press has to be fed first; the other way round the key would end up held.
void ScriptedInput::TapKey(KeyCode key) {
  InputFeed::Key(key, true);
  InputFeed::Key(key, false);
}

void ScriptedInput::ConnectGamepad(bool connected) { InputFeed::GamepadConnected(connected); }
void ScriptedInput::PressButton(GamepadButton button) { InputFeed::Key(GamepadButtonKey(button), true); }
void ScriptedInput::ReleaseButton(GamepadButton button) { InputFeed::Key(GamepadButtonKey(button), false); }
void ScriptedInput::SetGamepadAxis(GamepadAxis axis, float value) { InputFeed::GamepadAxisMoved(axis, value); }

void ScriptedInput::SetAxis(const std::string& name, float value) { InputFeed::OverrideAxis(name, value); }
void ScriptedInput::ClearAxis(const std::string& name) { InputFeed::ClearOverride(name); }

void ScriptedInput::MoveMouse(const Vec2& position) { InputFeed::MouseMovedTo(position); }
void ScriptedInput::PressMouseButton(int button) {
  if (ValidMouseButton(button)) InputFeed::Key(MouseButtonKey(button), true);
}
void ScriptedInput::ReleaseMouseButton(int button) {
  if (ValidMouseButton(button)) InputFeed::Key(MouseButtonKey(button), false);
}

void ScriptedInput::BeginTouch(int fingerId, const Vec2& position) { InputFeed::FingerDown(fingerId, position); }
void ScriptedInput::MoveTouch(int fingerId, const Vec2& position) { InputFeed::FingerMoved(fingerId, position); }
// Takes no position: the finger lifts where it last was.
void ScriptedInput::EndTouch(int fingerId) { InputFeed::FingerUp(fingerId); }
void ScriptedInput::CancelTouch(int fingerId) { InputFeed::FingerCanceled(fingerId); }

void ScriptedInput::SetAcceleration(const Vec3& acceleration) { InputFeed::Acceleration(acceleration); }

void ScriptedInput::ReleaseAll() { InputFeed::ReleaseAll(); }

}  // namespace engine
