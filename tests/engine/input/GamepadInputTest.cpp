/*
 * Drives a scripted gamepad and checks what the game reads through the names in the default
 * binding table. Each test sets sticks, triggers or buttons through ScriptedInput, runs a frame so
 * that the engine takes the new state in, and then asks Input. The scripted state stays as it was
 * set until it is changed, so the tests put it back between rows.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "support/EngineTest.h"

namespace engine {
namespace {

using testing_support::EngineTest;

class GamepadInputTest : public EngineTest {
 protected:
  // The pad has to be plugged in first, since an unplugged one reads as at rest whatever is
  // scripted.
  GamepadInputTest() { ScriptedInput::ConnectGamepad(); }
};

TEST_F(GamepadInputTest, ControllerNamesReadTheirSticksAndTriggers) {
  // The first two fields say what is pushed and how far, the last two which name is asked and what
  // it must give. Rows that expect 0 prove that a push does not leak into another name.
  struct Case {
    GamepadAxis pushed;
    float value;
    const char* name;
    float read;
  };
  const std::vector<Case> cases = {
      {GamepadAxis::RightTrigger, 0.7f, "RT", 0.7f},
      {GamepadAxis::RightTrigger, 0.7f, "LT", 0},
      {GamepadAxis::LeftTrigger, 0.4f, "LT", 0.4f},
      {GamepadAxis::LeftStickX, 1, "LeftAnalogHorizontal", 1},
      {GamepadAxis::LeftStickX, -1, "LeftAnalogHorizontal", -1},
      {GamepadAxis::LeftStickY, 1, "LeftAnalogVertical", 1},
      {GamepadAxis::LeftStickY, 1, "LeftAnalogHorizontal", 0},
      {GamepadAxis::RightStickX, -1, "RightAnalogHorizontal", -1},
      {GamepadAxis::RightStickY, 1, "RightAnalogVertical", 1},
      {GamepadAxis::RightStickY, 0.1f, "RightAnalogVertical", 0},  // resting drift
      {GamepadAxis::LeftStickX, 1, "Horizontal", 0},                // keyboard only
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Sets every axis to rest first, or the push of the row before would still be there. RT at 0.7
    // would otherwise last through the stick rows.
    for (int k = 0; k < kGamepadAxisCount; ++k) ScriptedInput::SetGamepadAxis(static_cast<GamepadAxis>(k), 0);
    ScriptedInput::SetGamepadAxis(c.pushed, c.value);
    RunFrames(1);
    EXPECT_FLOAT_EQ(Input::GetAxis(c.name), c.read);
  }
}

TEST_F(GamepadInputTest, TriggersReadsRightLessLeft) {
  ScriptedInput::SetGamepadAxis(GamepadAxis::RightTrigger, 0.75f);
  ScriptedInput::SetGamepadAxis(GamepadAxis::LeftTrigger, 0.25f);
  RunFrames(1);
  EXPECT_FLOAT_EQ(Input::GetAxis("Triggers"), 0.5f);
  // The combined axis must give the same 0.75 - 0.25 whether it is asked by name or by its enum
  // value.
  EXPECT_FLOAT_EQ(Input::GetGamepadAxis(GamepadAxis::Triggers), 0.5f);
}

TEST_F(GamepadInputTest, ControllerButtonNamesReadTheirButtons) {
  const std::vector<std::pair<GamepadButton, const char*>> cases = {
      {GamepadButton::A, "A"},         {GamepadButton::B, "B"},        {GamepadButton::Y, "Y"},
      {GamepadButton::Start, "Start"}, {GamepadButton::Back, "Back"},  {GamepadButton::LeftShoulder, "LB"},
      {GamepadButton::RightShoulder, "RB"}, {GamepadButton::RightStick, "RightAnalogueClick"},
  };
  for (auto [button, name] : cases) {
    SCOPED_TRACE(name);
    ScriptedInput::PressButton(button);
    RunFrames(1);
    // Asks every name while one button is held, so a name bound to the wrong button, or to two,
    // fails here.
    for (auto [other, otherName] : cases) {
      EXPECT_EQ(Input::GetButton(otherName), other == button) << otherName;
      EXPECT_EQ(Input::GetButtonDown(otherName), other == button) << otherName;
    }
    EXPECT_TRUE(Input::GetKey(GamepadButtonKey(button)));
    EXPECT_FLOAT_EQ(Input::GetAxis(name), 1);  // a button read as an axis jumps to 1
    ScriptedInput::ReleaseButton(button);
    // The release needs a frame of its own: the up event shows there, and the next row starts with
    // nothing held.
    RunFrames(1);
    EXPECT_FALSE(Input::GetButton(name));
    EXPECT_TRUE(Input::GetButtonUp(name));
  }
}

TEST_F(GamepadInputTest, UnpluggingLetsGoOfEverything) {
  ScriptedInput::PressButton(GamepadButton::A);
  ScriptedInput::SetGamepadAxis(GamepadAxis::RightTrigger, 1);
  RunFrames(1);
  // Asserted first, because the checks after unplugging would pass for nothing if the button had
  // never registered.
  ASSERT_TRUE(Input::GetButton("A"));
  ASSERT_TRUE(Input::gamepadConnected());
  ScriptedInput::ConnectGamepad(false);
  RunFrames(1);
  EXPECT_FALSE(Input::gamepadConnected());
  EXPECT_FALSE(Input::GetButton("A"));
  // No release was scripted. Losing the pad must itself count as letting go, so code that waits
  // for the up event is not left hanging.
  EXPECT_TRUE(Input::GetButtonUp("A"));
  EXPECT_EQ(Input::GetAxis("RT"), 0);
  // Plugged back in, it reads from rest until it reports again.
  ScriptedInput::ConnectGamepad();
  RunFrames(1);
  EXPECT_EQ(Input::GetAxis("RT"), 0);
  EXPECT_FALSE(Input::GetButton("A"));
}

}  // namespace
}  // namespace engine
