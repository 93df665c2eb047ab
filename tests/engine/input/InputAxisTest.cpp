/*
 * Checks how raw keys, sticks and mouse movement become axis values. Most tests install their own
 * axes with SetAxes, script the devices, run frames of 0.1 seconds and read the result, while the
 * mouse and pinned value tests use the default table. Key axes carry a smoothed value from frame
 * to frame, so their results depend on the number of frames run and the order of the keys; the raw
 * reading shows only the current direction.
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

// Frames of a tenth of a second keep the rates readable: sensitivity 3 is 0.3 a frame.
class InputAxisTest : public EngineTest {
 protected:
  InputAxisTest() { SetFrameTime(0.1f); }

  // Gravity 2 means a fall of 0.2 a frame, against a rise of 0.3, so the expected numbers show
  // which of the two rates was at work.
  static InputAxis KeyAxis(float dead = 0.001f, bool snap = true, bool invert = false) {
    InputAxis axis;
    axis.name = "Test";
    axis.negativeButton = KeyCode::LeftArrow;
    axis.positiveButton = KeyCode::RightArrow;
    axis.altNegativeButton = KeyCode::A;
    axis.altPositiveButton = KeyCode::D;
    axis.sensitivity = 3;
    axis.gravity = 2;
    axis.dead = dead;
    axis.snap = snap;
    axis.invert = invert;
    return axis;
  }

  // Sets the key either way, so each frame states its full key state and nothing stays held from
  // the frame before.
  static void Hold(KeyCode key, bool held) {
    if (held) ScriptedInput::PressKey(key);
    else ScriptedInput::ReleaseKey(key);
  }
};

enum Held { Neither, Positive, Negative, Both, AltPositive };

// One simulated frame: the keys held during it and the smoothed and raw readings expected after
// it.
struct Frame {
  Held held;
  float value;
  float raw;
};

struct SmoothingCase {
  const char* name;
  InputAxis axis;
  std::vector<Frame> frames;
};

TEST_F(InputAxisTest, KeyAxesRiseAndFallAtTheirRates) {
  // Rising stops at 1, though 0.9 + 0.3 would pass it. On reversal from 0.6, snap drops to 0 first
  // and gives -0.3, while without it the value steps 0.3, 0, -0.3. The dead zone hides a value but
  // does not hold it back: with 0.5 the hidden 0.3 still grows to a visible 0.6, then falls to a
  // hidden 0.4.
  const std::vector<SmoothingCase> cases = {
      {"rise to full and stay", KeyAxis(),
       {{Positive, 0.3f, 1}, {Positive, 0.6f, 1}, {Positive, 0.9f, 1}, {Positive, 1, 1}, {Positive, 1, 1}}},
      {"fall back by gravity", KeyAxis(),
       {{Positive, 0.3f, 1}, {Positive, 0.6f, 1}, {Neither, 0.4f, 0}, {Neither, 0.2f, 0}, {Neither, 0, 0}, {Neither, 0, 0}}},
      {"reversal snaps through zero", KeyAxis(),
       {{Positive, 0.3f, 1}, {Positive, 0.6f, 1}, {Negative, -0.3f, -1}, {Negative, -0.6f, -1}}},
      {"reversal without snap slides through zero", KeyAxis(0.001f, false),
       {{Positive, 0.3f, 1}, {Positive, 0.6f, 1}, {Negative, 0.3f, -1}, {Negative, 0, -1}, {Negative, -0.3f, -1}}},
      {"dead zone hides small values", KeyAxis(0.5f),
       {{Positive, 0, 1}, {Positive, 0.6f, 1}, {Neither, 0, 0}, {Neither, 0, 0}}},
      {"both directions held fall by gravity", KeyAxis(),
       {{Positive, 0.3f, 1}, {Positive, 0.6f, 1}, {Both, 0.4f, 0}}},
      {"alternative keys drive the same axis", KeyAxis(), {{AltPositive, 0.3f, 1}, {Neither, 0.1f, 0}}},
      {"invert flips the direction", KeyAxis(0.001f, true, true), {{Positive, -0.3f, -1}, {Negative, 0.3f, 1}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedInput::ReleaseAll();
    // Installing the axes must also restart the smoothing. The first row ends at 1, and the second
    // expects 0.3 after a single frame.
    Input::SetAxes({c.axis});
    for (std::size_t k = 0; k < c.frames.size(); ++k) {
      const Frame& frame = c.frames[k];
      Hold(KeyCode::RightArrow, frame.held == Positive || frame.held == Both);
      Hold(KeyCode::LeftArrow, frame.held == Negative || frame.held == Both);
      Hold(KeyCode::D, frame.held == AltPositive);
      RunFrames(1);
      // The smoothed value is a sum of rounded steps and needs a tolerance; the raw one is exactly
      // -1, 0 or 1.
      EXPECT_NEAR(Input::GetAxis("Test"), frame.value, 1e-5f) << "frame " << k;
      EXPECT_EQ(Input::GetAxisRaw("Test"), frame.raw) << "frame " << k;
    }
  }
}

TEST_F(InputAxisTest, SticksHaveADeadZoneAndStretchTheRest) {
  InputAxis stick;
  stick.name = "Stick";
  stick.type = InputAxis::Type::JoystickAxis;
  stick.joystickAxis = GamepadAxis::LeftStickX;
  stick.dead = 0.2f;
  Input::SetAxes({stick});
  ScriptedInput::ConnectGamepad();
  // Past the dead zone the rest is stretched to the full range: 0.6 gives (0.6 - 0.2) / (1 - 0.2)
  // = 0.5. The edge itself, 0.2, reads 0, so there is no jump, and a push of 3 is held to 1.
  const std::vector<std::pair<float, float>> cases = {
      {0.1f, 0}, {-0.19f, 0}, {0.2f, 0}, {0.6f, 0.5f}, {-0.6f, -0.5f}, {1, 1}, {-1, -1}, {3, 1}};
  for (auto [pushed, read] : cases) {
    ScriptedInput::SetGamepadAxis(GamepadAxis::LeftStickX, pushed);
    RunFrames(1);
    EXPECT_NEAR(Input::GetAxis("Stick"), read, 1e-6f) << "stick at " << pushed;
    // For a stick the raw reading passes through the same dead zone and stretch.
    EXPECT_NEAR(Input::GetAxisRaw("Stick"), read, 1e-6f) << "stick at " << pushed;
  }
  // An unplugged pad reads as centred, whatever it said last.
  ScriptedInput::ConnectGamepad(false);
  RunFrames(1);
  EXPECT_EQ(Input::GetAxis("Stick"), 0);
}

TEST_F(InputAxisTest, AnAxisNamedTwiceReadsTheEntryPushedFurthest) {
  InputAxis keys = KeyAxis();
  InputAxis stick;
  stick.name = "Test";
  stick.type = InputAxis::Type::JoystickAxis;
  stick.joystickAxis = GamepadAxis::LeftStickX;
  Input::SetAxes({keys, stick});
  ScriptedInput::ConnectGamepad();
  // The larger size wins and keeps its sign: -0.5 beats the keys' 0.3 in the first frame, then
  // loses to their 0.6 in the second.
  ScriptedInput::SetGamepadAxis(GamepadAxis::LeftStickX, -0.5f);
  ScriptedInput::PressKey(KeyCode::RightArrow);
  RunFrames(1);
  EXPECT_FLOAT_EQ(Input::GetAxis("Test"), -0.5f);  // keys at 0.3
  RunFrames(1);
  EXPECT_NEAR(Input::GetAxis("Test"), 0.6f, 1e-5f);
}

TEST_F(InputAxisTest, UnknownNamesLogOnceAndReadAsRest) {
  // Repeats over three frames because the single log line must hold across frames and across the
  // different calls that ask for the same name.
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(Input::GetAxis("Throttle"), 0);
    EXPECT_EQ(Input::GetAxisRaw("Throttle"), 0);
    EXPECT_FALSE(Input::GetButton("Fire"));
    EXPECT_FALSE(Input::GetButtonDown("Fire"));
    RunFrames(1);
  }
  EXPECT_EQ(log.Count(LogLevel::Error, "Input 'Throttle' is not in the binding table"), 1);
  EXPECT_EQ(log.Count(LogLevel::Error, "Input 'Fire' is not in the binding table"), 1);
  // Known names stay quiet.
  Input::GetAxis("Horizontal");
  Input::GetButton("Jump");
  EXPECT_EQ(log.Count(LogLevel::Error, "Input 'Horizontal' is not in the binding table"), 0);
  EXPECT_EQ(log.Count(LogLevel::Error, "Input 'Jump' is not in the binding table"), 0);
}

TEST_F(InputAxisTest, ScriptedAxisValuesPinANameUntilCleared) {
  ScriptedInput::SetAxis("Vertical", 0.75f);
  // Pushes against the pinned value, so reading 0.75 proves that the pin wins over the device.
  ScriptedInput::PressKey(KeyCode::DownArrow);
  RunFrames(2);
  EXPECT_EQ(Input::GetAxis("Vertical"), 0.75f);
  EXPECT_EQ(Input::GetAxisRaw("Vertical"), 0.75f);
  // Takes effect without another frame: the next read already gives the value the keys built up
  // over two frames.
  ScriptedInput::ClearAxis("Vertical");
  EXPECT_NEAR(Input::GetAxis("Vertical"), -0.6f, 1e-5f);  // the keys were read all along
}

TEST_F(InputAxisTest, MouseAxesAreThisFramesMovement) {
  ScriptedInput::MoveMouse({100, 100});
  // Gives the mouse a known starting place, so the next frame's movement is measured from (100,
  // 100).
  RunFrames(1);
  ScriptedInput::MoveMouse({110, 120});
  // Two moves in one frame count as one from start to end. The stop at (110, 120) leaves no trace:
  // x changes by 30 and y by -20.
  ScriptedInput::MoveMouse({130, 80});
  RunFrames(1);
  EXPECT_EQ(Input::mousePosition(), Vec2(130, 80));
  EXPECT_NEAR(Input::GetAxis("Mouse X"), 3, 1e-5f);   // 30 pixels at 0.1
  EXPECT_NEAR(Input::GetAxis("Mouse Y"), -2, 1e-5f);  // down 20
  // With no new move the axes fall to 0 at once; unlike keys, they are not smoothed.
  RunFrames(1);
  EXPECT_EQ(Input::GetAxis("Mouse X"), 0);
  EXPECT_EQ(Input::GetAxis("Mouse Y"), 0);
}

}  // namespace
}  // namespace engine
