/*
 * Feeds scripted keys, mouse, gamepad and accelerometer through player control and checks what
 * arrives in the vehicle's inputs and the camera's look, orbit and view fields. The vehicle's
 * controller is disabled, so its input fields keep what player control last wrote. Most tests
 * build the scene and run a frame to let player control start before they press anything. Scripted
 * input is global: tests that loop over cases release it, and disconnect the pad if they used one,
 * before the next case.
 */
#include <string>
#include <vector>

#include "cameras/ChildCameraPosition.h"
#include "engine/input/ScriptedInput.h"
#include "input/InputTestScene.h"

namespace input_test {
namespace {

using engine::GamepadAxis;
using engine::GamepadButton;
using engine::KeyCode;
using engine::ScriptedInput;
using Type = PlayerControl::InputTypes;
using Controller = PlayerControl::InputController;

class PlayerControlTest : public InputTest {};

TEST_F(PlayerControlTest, KeyboardDrivesWithOneAxisForThrottleAndBrakeAndTheBrakeWins) {
  struct Case {
    const char* name;
    std::vector<KeyCode> held;
    bool autoAcceleration;
    float motor, brake, steer, handbrake;
    bool nitro;
  };
  // Down beats auto-acceleration: with no key held the throttle is 1, with down held it is 0 and
  // the brake 1.
  const Case cases[] = {
      {"up", {KeyCode::UpArrow}, false, 1, 0, 0, 0, false},
      {"down", {KeyCode::S}, false, 0, 1, 0, 0, false},
      {"nothing, auto-acceleration", {}, true, 1, 0, 0, 0, false},
      {"down, auto-acceleration", {KeyCode::DownArrow}, true, 0, 1, 0, 0, false},
      {"left, handbrake, nitro", {KeyCode::A, KeyCode::Space, KeyCode::LeftShift}, false, 0, 0, -1, 1, true},
      {"right", {KeyCode::RightArrow}, false, 0, 0, 1, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine().NewScene("Keys");
    // Stored as text, and before Build, so the option is in place when player control starts.
    prefs().SetString("AutoAcceleration", c.autoAcceleration ? "True" : "False");
    Build(Type::Desktop);
    RunFrames(1);
    for (KeyCode key : c.held) ScriptedInput::PressKey(key);
    RunFrames(1);
    // Keys ease the axes in rather than jumping to the end.
    if (!c.held.empty() && c.held.front() == KeyCode::UpArrow) {
      EXPECT_GT(car->motorInput, 0);
      EXPECT_LT(car->motorInput, 1);
    }
    // By now the eased axes have reached their ends, so the table can hold full values such as 1
    // and -1.
    RunFrames(30);
    EXPECT_FLOAT_EQ(car->motorInput, c.motor);
    EXPECT_FLOAT_EQ(car->brakeInput, c.brake);
    EXPECT_FLOAT_EQ(car->steerInput, c.steer);
    EXPECT_FLOAT_EQ(car->handbrakeInput, c.handbrake);
    EXPECT_EQ(car->usingNitro, c.nitro);
    // Held keys outlive the scene, so without this the next case would start with them down.
    ScriptedInput::ReleaseAll();
  }
}

TEST_F(PlayerControlTest, ControllerBrakesOnItsOwnTriggerAndHoldsTheHandbrakeButton) {
  Build(Type::Desktop);
  RunFrames(1);
  ScriptedInput::ConnectGamepad();
  ScriptedInput::SetGamepadAxis(GamepadAxis::RightTrigger, 0.6f);
  ScriptedInput::SetGamepadAxis(GamepadAxis::LeftStickX, 1);
  ScriptedInput::PressButton(GamepadButton::A);
  RunFrames(2);
  ASSERT_EQ(control->inputController, Controller::XboxController);
  // The throttle passes the trigger's value through unchanged as long as there is no braking.
  EXPECT_FLOAT_EQ(car->motorInput, 0.6f);
  EXPECT_FLOAT_EQ(car->brakeInput, 0);
  EXPECT_FLOAT_EQ(car->steerInput, 1);
  EXPECT_TRUE(car->usingNitro);

  // The right trigger stays at 0.6, so the throttle of 0 below comes from the brake alone.
  ScriptedInput::SetGamepadAxis(GamepadAxis::LeftTrigger, 0.3f);
  ScriptedInput::PressButton(GamepadButton::B);
  RunFrames(1);
  EXPECT_FLOAT_EQ(car->motorInput, 0) << "any brake zeroes the throttle";
  EXPECT_FLOAT_EQ(car->brakeInput, 0.3f);
  EXPECT_FLOAT_EQ(car->handbrakeInput, 1);
}

TEST_F(PlayerControlTest, LookBackFromBothLookControlsTheBackControlOrReversingAtTwoMetresASecond) {
  struct Case {
    const char* name;
    bool left, right, back;
    float velocityZ;
    bool lookBack;
  };
  // The -2 and -1.9 rows pin the limit: exactly 2 m/s backwards counts as reversing. Holding both
  // look controls sets look back as well as the left and right flags.
  const Case cases[] = {
      {"left only", true, false, false, 0, false},       {"left and right", true, true, false, 0, true},
      {"back", false, false, true, 0, true},             {"reversing at 2 m/s", false, false, false, -2, true},
      {"reversing at 1.9 m/s", false, false, false, -1.9f, false},
      {"forward fast", false, false, false, 20, false},
  };
  for (const bool pad : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(pad ? "controller, " : "keyboard, ") + c.name);
      engine().NewScene("Look");
      Build(Type::Desktop);
      RunFrames(1);
      if (pad) {
        ScriptedInput::ConnectGamepad();
        // A connected pad at rest is not picked up, and the left-only and reversing rows need the
        // pad active without any look-back control.
        ScriptedInput::SetGamepadAxis(GamepadAxis::RightStickX, 0.5f);  // the pad is in use
        if (c.left) ScriptedInput::PressButton(GamepadButton::LeftShoulder);
        if (c.right) ScriptedInput::PressButton(GamepadButton::RightShoulder);
        if (c.back) ScriptedInput::PressButton(GamepadButton::RightStick);
      } else {
        if (c.left) ScriptedInput::PressKey(KeyCode::Q);
        if (c.right) ScriptedInput::PressKey(KeyCode::E);
        if (c.back) ScriptedInput::PressKey(KeyCode::C);
      }
      // Written directly, because the disabled vehicle does not move; negative z means backwards.
      camera->velocityDir = {0, 0, c.velocityZ};
      RunFrames(1);
      ASSERT_EQ(control->inputController, pad ? Controller::XboxController : Controller::Keyboard);
      EXPECT_EQ(camera->lookLeft, c.left);
      EXPECT_EQ(camera->lookRight, c.right);
      EXPECT_EQ(camera->lookBack, c.lookBack);
      ScriptedInput::ReleaseAll();
      // The next case expects the keyboard to be the active controller when it starts.
      ScriptedInput::ConnectGamepad(false);
    }
  }
}

TEST_F(PlayerControlTest, SwitchingViewStepsOncePerPressAndOrbitFollowsTheMouseOrTheRightStick) {
  for (const bool pad : {false, true}) {
    SCOPED_TRACE(pad ? "controller" : "keyboard");
    engine().NewScene("Views");
    Build(Type::Desktop);
    vehicle->tag = "Player";
    // One placement means two views, so the first press gives index 0 and the second wraps to -1.
    Create("Cab", vehicle)->AddComponent<ChildCameraPosition>();
    RunFrames(2);
    // Picks the press or release function by the flag, then calls it with the pad's Back button or
    // the V key, so both devices share the steps below.
    auto press = [pad](bool down) {
      if (pad) (down ? ScriptedInput::PressButton : ScriptedInput::ReleaseButton)(GamepadButton::Back);
      else (down ? ScriptedInput::PressKey : ScriptedInput::ReleaseKey)(KeyCode::V);
    };
    if (pad) {
      // The pad is in use before its button goes down.
      ScriptedInput::ConnectGamepad();
      ScriptedInput::SetGamepadAxis(GamepadAxis::RightStickX, 0.8f);
      RunFrames(2);
    } else {
      ScriptedInput::MoveMouse({40, 0});
    }
    press(true);
    RunFrames(1);
    EXPECT_EQ(camera->index, 0);
    EXPECT_EQ(camera->cameraMode, CameraMode::Fixed);
    EXPECT_GT(camera->orbitX, 0);
    // The stick stays where it was put and must be centred by hand; the mouse movement was for one
    // frame and ends by itself.
    if (pad) ScriptedInput::SetGamepadAxis(GamepadAxis::RightStickX, 0);
    RunFrames(5);
    // Six frames with the button down have moved the view just once, so the step follows the press
    // and not the held state.
    EXPECT_EQ(camera->index, 0) << "held, not pressed again";
    EXPECT_EQ(camera->orbitX, 0) << "the orbit control is back at rest";
    press(false);
    RunFrames(1);
    // Only after the release above does this count as a new press.
    press(true);
    RunFrames(1);
    EXPECT_EQ(camera->index, -1) << "past the last placement, back to the chase view";
    EXPECT_EQ(camera->cameraMode, CameraMode::Chase);
    ScriptedInput::ReleaseAll();
    ScriptedInput::ConnectGamepad(false);
  }
}

TEST_F(PlayerControlTest, AutoDetectionSwitchesEachWayOnceWithOneLogLine) {
  Build(Type::Desktop);
  RunFrames(1);
  ScriptedInput::ConnectGamepad();
  RunFrames(3);
  EXPECT_EQ(control->inputController, Controller::Keyboard) << "a connected pad at rest is not in use";

  ScriptedInput::SetGamepadAxis(GamepadAxis::LeftStickX, 0.7f);
  // Runs on after the switch, so a log line written every frame would show up as a count above 1.
  RunFrames(5);
  EXPECT_EQ(control->inputController, Controller::XboxController);
  EXPECT_EQ(log.Count("Switched to Controller input"), 1);

  // Going back to the keyboard takes two things, the pad at rest and a key going down. Here only
  // the key is given, in the next step only the resting pad, and after that both.
  ScriptedInput::TapKey(KeyCode::W);
  RunFrames(3);
  EXPECT_EQ(control->inputController, Controller::XboxController) << "the stick is still pushed";

  ScriptedInput::SetGamepadAxis(GamepadAxis::LeftStickX, 0);
  RunFrames(3);
  EXPECT_EQ(control->inputController, Controller::XboxController) << "no key went down";
  ScriptedInput::PressKey(KeyCode::W);
  RunFrames(5);
  EXPECT_EQ(control->inputController, Controller::Keyboard);
  EXPECT_EQ(log.Count("Switched to Keyboard input"), 1);
  EXPECT_EQ(log.Count("Switched to Controller input"), 1);
}

// Counts the physics steps of each frame.
class StepProbe : public engine::Component {
 public:
  int steps = 0;
  int stepsLastFrame = 0;

 protected:
  void OnPhysicsStep() override { ++steps; }
  void OnUpdate() override {
    // Hands over the steps counted since the previous update and starts again from zero, so a
    // value of 0 marks a frame without a step.
    stepsLastFrame = steps;
    steps = 0;
  }
};

TEST_F(PlayerControlTest, AKeyPressedInAFrameWithoutAPhysicsStepStillSwitchesBack) {
  // 100 frames a second against 50 physics steps: every other frame runs no step.
  SetFrameTime(0.01f);
  Build(Type::Desktop);
  auto* probe = Create("Probe")->AddComponent<StepProbe>();
  // Lets player control start before the pad is connected.
  RunFrames(2);
  ScriptedInput::ConnectGamepad();
  ScriptedInput::PressButton(GamepadButton::X);
  RunFrames(4);
  ScriptedInput::ReleaseButton(GamepadButton::X);
  RunFrames(4);
  ASSERT_EQ(control->inputController, Controller::XboxController);
  while (probe->stepsLastFrame == 0) RunFrames(1);
  // The loop above stops after a frame that ran a step. At two frames per step the next one has
  // none, and the tap falls into it.
  ScriptedInput::TapKey(KeyCode::Space);
  RunFrames(1);
  ASSERT_EQ(probe->stepsLastFrame, 0) << "the key went down in a frame without a step";
  // The key is already up when the next step runs. Looking for key presses only inside the physics
  // step would miss this tap.
  RunFrames(2);
  EXPECT_EQ(control->inputController, Controller::Keyboard);
  EXPECT_EQ(log.Count("Switched to Keyboard input"), 1);
}

TEST_F(PlayerControlTest, WithoutAutoDetectionTheControllerIsNeverRead) {
  Build(Type::Desktop);
  // Set before the first frame, so detection is off from the start.
  control->autoDetect = false;
  RunFrames(1);
  ScriptedInput::ConnectGamepad();
  // A fully pulled trigger would give full throttle if the pad were read, so the motor input of 0
  // is conclusive.
  ScriptedInput::SetGamepadAxis(GamepadAxis::RightTrigger, 1);
  RunFrames(3);
  EXPECT_EQ(control->inputController, Controller::Keyboard);
  EXPECT_EQ(car->motorInput, 0);
  EXPECT_EQ(log.Count("Switched to Controller input"), 0);
}

TEST_F(PlayerControlTest, WithoutAnInputManagerTheVehicleGetsNoPlayerInput) {
  Build(Type::Desktop, false);
  // A value no key would settle at: finding it unchanged shows that nothing was written, not even
  // a zero.
  car->motorInput = 0.25f;
  ScriptedInput::PressKey(KeyCode::UpArrow);
  RunFrames(20);
  // A count of 1 after 20 frames: the error is reported once, and player control switches itself
  // off.
  EXPECT_EQ(log.Count(engine::LogLevel::Error,
                      "No Input Manager Found! Please Create an Input Manager by going to Window/Korva/RaceComponents"),
            1);
  EXPECT_FALSE(control->enabled());
  EXPECT_EQ(car->motorInput, 0.25f);
}

TEST_F(PlayerControlTest, DisablingLetsGoOfTheLookFlagsButNotOfTheVehicleInputs) {
  Build(Type::Desktop);
  RunFrames(1);
  ScriptedInput::PressKey(KeyCode::Q);
  ScriptedInput::PressKey(KeyCode::E);
  ScriptedInput::PressKey(KeyCode::UpArrow);
  RunFrames(30);
  // Q and E held together raise all three flags, so each has something to clear.
  ASSERT_TRUE(camera->lookBack && camera->lookLeft && camera->lookRight);
  control->SetEnabled(false);
  // Checked with no frame in between: the flags are cleared by the disabling itself.
  EXPECT_FALSE(camera->lookBack || camera->lookLeft || camera->lookRight);
  ScriptedInput::ReleaseAll();
  RunFrames(5);
  // Code that disables player control and wants the vehicle to stop has to reset these inputs
  // itself.
  EXPECT_FLOAT_EQ(car->motorInput, 1) << "the last written inputs stay";
}

TEST_F(PlayerControlTest, TiltSteersByTheRawAccelerometerAndAnyOtherInputTypeDoesNothing) {
  // Automatic takes the mobile path here, and tilt is the steer type when nothing has changed it.
  Build(Type::Automatic);
  RunFrames(1);
  ASSERT_EQ(control->mobileSteerType, PlayerControl::MobileSteerType::TiltToSteer);
  ScriptedInput::SetAcceleration({1.4f, 0, -0.3f});
  RunFrames(1);
  // The sideways x value becomes the steering as it is, even beyond 1.
  EXPECT_FLOAT_EQ(car->steerInput, 1.4f) << "not clamped";

  // A value outside the handled input types: steering stays at 1.4, neither following the new -0.5
  // nor returning to zero.
  control->inputType = static_cast<Type>(7);
  ScriptedInput::SetAcceleration({-0.5f, 0, -0.8f});
  RunFrames(1);
  EXPECT_FLOAT_EQ(car->steerInput, 1.4f);
}

}  // namespace
}  // namespace input_test
