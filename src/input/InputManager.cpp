/*
 * Publishes the input bindings through a static reference and registers them for reflection. The
 * component takes the reference when it is created and gives it up when destroyed, so player
 * control and the mobile control manager can reach the bindings without searching the scene. It
 * polls no device itself: readers look up a name or key here and ask the engine's input for its
 * state.
 */
#include "input/InputManager.h"

#include "engine/core/Engine.h"
#include "input/UIButton.h"

engine::Ref<InputManager> InputManager::instance;

void InputManager::OnCreate() {
  // The manager created last takes the reference, replacing an earlier one.
  instance = this;
  // Its whole root object moves on with it.
  if (dontDestroyOnLoad && engine::Engine::Exists()) engine::Scenes::KeepOnLoad(&object());
}

void InputManager::OnDestroy() {
  // Clears the reference only while it still points here. If another manager was created before
  // this one is destroyed, that one stays registered.
  if (instance == this) instance.reset();
}

// Axes are registered as names and the remaining controls as key codes, matching how
// KeyboardInputs reads them, through GetAxis or through GetKey and GetKeyDown.
void InputManager::KeyboardInput::Describe(engine::TypeBuilder<KeyboardInput>& type) {
  type.Field("verticalAxis", &KeyboardInput::verticalAxis)
      .Field("horizontalAxis", &KeyboardInput::horizontalAxis)
      .Field("handbrakeAxis", &KeyboardInput::handbrakeAxis)
      .Field("nitroKey", &KeyboardInput::nitroKey)
      .Field("respawnKey", &KeyboardInput::respawnKey)
      .Field("pauseKey", &KeyboardInput::pauseKey)
      .Field("switchCamera", &KeyboardInput::switchCamera)
      .Field("cameraLookLEFT", &KeyboardInput::cameraLookLEFT)
      .Field("cameraLookRIGHT", &KeyboardInput::cameraLookRIGHT)
      .Field("cameraLookBACK", &KeyboardInput::cameraLookBACK)
      .Field("orbitYaxis", &KeyboardInput::orbitYaxis)
      .Field("orbitXaxis", &KeyboardInput::orbitXaxis);
}

// Every pad binding is a string, buttons included, because ControllerInputs reads them through
// GetButton and GetAxis rather than by key code.
void InputManager::XboxControllerInput::Describe(engine::TypeBuilder<XboxControllerInput>& type) {
  type.Field("verticalAxis", &XboxControllerInput::verticalAxis)
      .Field("negativeVerticalAxis", &XboxControllerInput::negativeVerticalAxis)
      .Field("horizontalAxis", &XboxControllerInput::horizontalAxis)
      .Field("handbrakeButton", &XboxControllerInput::handbrakeButton)
      .Field("nitroButton", &XboxControllerInput::nitroButton)
      .Field("respawnButton", &XboxControllerInput::respawnButton)
      .Field("pauseButton", &XboxControllerInput::pauseButton)
      .Field("switchCamera", &XboxControllerInput::switchCamera)
      .Field("cameraLookLEFT", &XboxControllerInput::cameraLookLEFT)
      .Field("cameraLookRIGHT", &XboxControllerInput::cameraLookRIGHT)
      .Field("cameraLookBACK", &XboxControllerInput::cameraLookBACK)
      .Field("orbitYaxis", &XboxControllerInput::orbitYaxis)
      .Field("orbitXaxis", &XboxControllerInput::orbitXaxis);
}

// These are references to scene buttons. MobileControlManager resets and refills them at run time,
// so values set in a scene last only until it first collects the buttons.
void InputManager::MobileInput::Describe(engine::TypeBuilder<MobileInput>& type) {
  type.Field("accelerate", &MobileInput::accelerate)
      .Field("brake", &MobileInput::brake)
      .Field("handBrake", &MobileInput::handBrake)
      .Field("nitro", &MobileInput::nitro)
      .Field("steerRight", &MobileInput::steerRight)
      .Field("steerLeft", &MobileInput::steerLeft);
}

// The three records are registered as nested fields, each described by its own Describe above.
void InputManager::Describe(engine::TypeBuilder<InputManager>& type) {
  type.Field("keyboardInput", &InputManager::keyboardInput)
      .Field("xboxControllerInput", &InputManager::xboxControllerInput)
      .Field("mobileInput", &InputManager::mobileInput)
      .Field("dontDestroyOnLoad", &InputManager::dontDestroyOnLoad);
}
