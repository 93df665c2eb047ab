/*
 * Runs the buttons on the engine's own input rather than on a scripted pointer source.
 * ScriptedInput plays the fingers and the mouse, RunFrames lets the event system read them, and
 * the tests then check the pressed state and the calls the probe recorded. Holding, sliding off,
 * quick taps and a release of everything are covered.
 */
#include <gtest/gtest.h>

#include "UIFixture.h"
#include "UIProbe.h"
#include "engine/input/ScriptedInput.h"

namespace engine::ui_test {
namespace {

using Calls = std::vector<std::string>;

// The event system on the engine's own input: the mouse and fingers as a player uses them.
class InputPointerSourceTest : public UIFixture {
 protected:
  InputPointerSourceTest() {
    // Null means no replacement source, so the event system reads the engine's input.
    ui::EventSystem::SetPointerSource(nullptr);
    UIProbe::Register();
    probe = Create("Probe")->AddComponent<UIProbe>();
    accelerate = MakeButton("Accelerate", 1100, 50, "Ping");
    right = MakeButton("Right", 150, 50, "TakeString");
  }
  // ScriptedInput is static, so a finger or button still held would carry over into the next test.
  ~InputPointerSourceTest() override { ScriptedInput::ReleaseAll(); }

  ui::Button* MakeButton(const std::string& name, float x, float y, const std::string& method) {
    auto* button = Panel(name, x, y, 120, 120)->AddComponent<ui::Button>();
    ui::EventCall call;
    call.target = &probe->object();
    call.component = "UIProbe";
    call.method = method;
    // TakeString receives the button's name, so the recorded call also shows which button made it.
    call.argument = method == "TakeString" ? ui::EventArgument::String : ui::EventArgument::None;
    call.stringValue = name;
    button->onClick.calls.push_back(call);
    return button;
  }

  UIProbe* probe = nullptr;
  ui::Button* accelerate = nullptr;
  ui::Button* right = nullptr;
};

TEST_F(InputPointerSourceTest, TwoFingersHoldTwoButtonsUntilEachLifts) {
  ScriptedInput::BeginTouch(4, {1150, 100});
  ScriptedInput::BeginTouch(7, {200, 100});
  RunFrames(1);
  EXPECT_TRUE(accelerate->pressed());
  EXPECT_TRUE(right->pressed());
  RunFrames(10);  // held fingers keep their buttons down
  EXPECT_TRUE(accelerate->pressed());
  EXPECT_TRUE(right->pressed());

  // Right spans 150 to 270 by 50 to 170, so this move stays on it and the button remains pressed
  // while the other finger lifts.
  ScriptedInput::MoveTouch(7, {210, 120});
  ScriptedInput::EndTouch(4);
  RunFrames(2);
  EXPECT_FALSE(accelerate->pressed());
  EXPECT_TRUE(right->pressed());
  EXPECT_EQ(probe->calls, (Calls{"Ping"}));

  ScriptedInput::MoveTouch(7, {600, 400});  // slides off before lifting: no click
  ScriptedInput::EndTouch(7);
  RunFrames(2);
  EXPECT_FALSE(right->pressed());
  EXPECT_EQ(probe->calls, (Calls{"Ping"}));
}

TEST_F(InputPointerSourceTest, MouseClicksAndQuickTaps) {
  ScriptedInput::MoveMouse({200, 100});
  ScriptedInput::PressMouseButton(0);
  RunFrames(1);
  EXPECT_TRUE(right->pressed());
  ScriptedInput::ReleaseMouseButton(0);
  RunFrames(1);
  EXPECT_FALSE(right->pressed());
  EXPECT_EQ(probe->calls, (Calls{"TakeString Right"}));

  // A finger that touches and lifts between two frames still clicks.
  probe->calls.clear();
  // Both changes come before a frame runs, so the press must not be lost just because the finger
  // is already gone when input is read.
  ScriptedInput::BeginTouch(2, {1150, 100});
  ScriptedInput::EndTouch(2);
  RunFrames(2);
  EXPECT_EQ(probe->calls, (Calls{"Ping"}));
  EXPECT_FALSE(accelerate->pressed());

  // Letting go of everything lifts held fingers.
  ScriptedInput::BeginTouch(3, {1150, 100});
  RunFrames(1);
  EXPECT_TRUE(accelerate->pressed());
  ScriptedInput::ReleaseAll();
  RunFrames(2);
  EXPECT_FALSE(accelerate->pressed());
}

}  // namespace
}  // namespace engine::ui_test
