/*
 * Declares the bindings for three ways of playing: keyboard, gamepad and on-screen buttons. The
 * first two hold names and key codes with defaults, while the third holds live references that are
 * empty until the mobile controls are collected. PlayerControl picks one record per update
 * according to its input type and reads the controls through it.
 */
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "engine/core/Ref.h"
#include "engine/input/KeyCode.h"

// A forward declaration is enough for the references below; code that reads a button's value
// includes UIButton.h itself.
class UIButton;

// The scene's one binding record: which named axes, buttons and keys player control reads,
// and which on-screen buttons the mobile controls put in place. A scene may override any value.
class InputManager : public engine::Component {
 public:
  struct KeyboardInput {
    // One signed axis serves two pedals: PlayerControl takes the positive part as throttle and the
    // negative part as brake, so -0.5 means half brake.
    std::string verticalAxis = "Vertical";
    std::string horizontalAxis = "Horizontal";
    std::string handbrakeAxis = "Jump";
    engine::KeyCode nitroKey = engine::KeyCode::LeftShift;
    engine::KeyCode respawnKey = engine::KeyCode::Return;
    engine::KeyCode pauseKey = engine::KeyCode::Escape;
    engine::KeyCode switchCamera = engine::KeyCode::V;
    engine::KeyCode cameraLookLEFT = engine::KeyCode::Q;
    engine::KeyCode cameraLookRIGHT = engine::KeyCode::E;
    engine::KeyCode cameraLookBACK = engine::KeyCode::C;
    std::string orbitYaxis = "Mouse Y";
    std::string orbitXaxis = "Mouse X";

    static void Describe(engine::TypeBuilder<KeyboardInput>& type);
  };

  struct XboxControllerInput {
    // Throttle and brake are two separate axes here, each clamped to 0 to 1, unlike the keyboard's
    // single signed one.
    std::string verticalAxis = "RT";
    std::string negativeVerticalAxis = "LT";
    std::string horizontalAxis = "LeftAnalogHorizontal";
    // Read as a button, so the pad's handbrake is either 0 or 1.
    std::string handbrakeButton = "B";
    std::string nitroButton = "A";
    std::string respawnButton = "Y";
    std::string pauseButton = "Start";
    std::string switchCamera = "Back";
    std::string cameraLookLEFT = "LB";
    std::string cameraLookRIGHT = "RB";
    std::string cameraLookBACK = "RightAnalogueClick";
    std::string orbitYaxis = "RightAnalogVertical";
    std::string orbitXaxis = "RightAnalogHorizontal";

    static void Describe(engine::TypeBuilder<XboxControllerInput>& type);
  };

  // Filled by the mobile control manager with the buttons of the layout on screen.
  struct MobileInput {
    engine::Ref<UIButton> accelerate;
    engine::Ref<UIButton> brake;
    engine::Ref<UIButton> handBrake;
    engine::Ref<UIButton> nitro;
    // Touch steering needs both steer references set; with one missing the steering stays at 0.
    engine::Ref<UIButton> steerRight;
    engine::Ref<UIButton> steerLeft;

    static void Describe(engine::TypeBuilder<MobileInput>& type);
  };

  // Set in OnCreate and empty when no manager exists, so readers test it before use.
  static engine::Ref<InputManager> instance;

  KeyboardInput keyboardInput;
  XboxControllerInput xboxControllerInput;
  MobileInput mobileInput;
  // Read once, in OnCreate.
  bool dontDestroyOnLoad = false;

  static void Describe(engine::TypeBuilder<InputManager>& type);

 protected:
  void OnCreate() override;
  void OnDestroy() override;
};
