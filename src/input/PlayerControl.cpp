/*
 * Turns the player's keyboard, gamepad or touch input into vehicle and camera commands. Each
 * update picks one reader by input type; the reader fetches its bindings from the InputManager,
 * brings the values to a common form and passes them to SendInputs, which writes them to the
 * vehicle controllers. The keyboard and gamepad readers also drive the camera, pause and respawn,
 * while on-screen buttons reach those through click calls. Physics steps, when autoDetect is set,
 * switch between keyboard and gamepad by watching which one is in use.
 */
#include "input/PlayerControl.h"

#include <algorithm>

#include "cameras/PlayerCamera.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/prefs/Prefs.h"
#include "input/InputManager.h"
#include "input/MobileControlManager.h"
#include "input/UIButton.h"
#include "race/RaceManager.h"
#include "race/Statistics.h"
#include "vehicles/Car_Controller.h"
#include "vehicles/VehicleControls.h"

using engine::Input;

namespace {

// Seconds, passed to RespawnRacer with each respawn request.
constexpr float kRespawnIgnoreCollisionTime = 3;
// Reversing at least this fast (m/s, in the vehicle's own frame) looks back on its own.
constexpr float kLookBackReverseSpeed = -2;

float Clamp01(float value) { return std::clamp(value, 0.0f, 1.0f); }

// A missing button reads as released, so layouts may leave some out.
float Value(const engine::Ref<UIButton>& button) { return button ? button->inputValue : 0.0f; }

}  // namespace

// Both kinds of controller are looked up, and SendInputs hands both on, so the rest of the class
// need not know which vehicle it drives.
void PlayerControl::OnCreate() {
  car_controller = GetComponent<Car_Controller>();
  bike_controller = GetComponent<Motorbike_Controller>();
}

void PlayerControl::OnStart() {
  if (!InputManager::instance) {
    engine::Log::Error("No Input Manager Found! Please Create an Input Manager by going to Window/Korva/RaceComponents");
    // Without bindings there is nothing to read, so the control switches itself off and skips the
    // rest of its set-up.
    SetEnabled(false);
    return;
  }
  playerCam = scene().FindComponent<PlayerCamera>();
  const engine::Prefs* prefs = engine::Prefs::Current();
  // The preference is stored as text: only exactly "True" turns this on. It replaces any value the
  // scene gave the field.
  autoAcceleration = prefs && prefs->GetString("AutoAcceleration") == "True";
  // After the camera is known, so the on-screen switch-camera button can be wired to it.
  if (UsesMobileControls()) {
    if (MobileControlManager* mobile = MobileControlManager::instance.get()) mobile->UpdateControls(*this);
  }
}

void PlayerControl::UseMobileControls() {
  // Set before the layout is requested. If no mobile manager exists yet, its own OnStart finds
  // this control in mobile mode and applies the layout then.
  inputType = InputTypes::Mobile;
  if (MobileControlManager* mobile = MobileControlManager::instance.get()) mobile->UpdateControls(*this);
}

void PlayerControl::OnUpdate() {
  // Frames can outnumber physics steps, so a key pressed in a frame without a step would be gone
  // by the time AutoDetect runs. It is remembered here until the next step has looked at it.
  if (!steppedThisFrame_ && Input::anyKeyDown()) keyDownSinceStep_ = true;
  steppedThisFrame_ = false;

  switch (inputType) {
    case InputTypes::Desktop:
      if (inputController == InputController::Keyboard) KeyboardInputs();
      else if (inputController == InputController::XboxController) ControllerInputs();
      break;
    case InputTypes::Mobile:
    // Automatic is handled exactly as Mobile.
    case InputTypes::Automatic:
      MobileInputs();
      break;
  }
}

void PlayerControl::KeyboardInputs() {
  const InputManager* manager = InputManager::instance.get();
  if (!manager) return;
  const InputManager::KeyboardInput& keys = manager->keyboardInput;
  const float vertical = Input::GetAxis(keys.verticalAxis);
  // Automatic throttle stays at 1 even while braking; SendInputs cuts it as soon as the brake is
  // above 0.
  const float throttle = autoAcceleration ? 1.0f : Clamp01(vertical);
  // The negative half of the axis is the brake: -0.7 gives brake 0.7 and throttle 0.
  const float brake = Clamp01(-vertical);
  const float handbrake = Clamp01(Input::GetAxis(keys.handbrakeAxis));
  const float steer = std::clamp(Input::GetAxis(keys.horizontalAxis), -1.0f, 1.0f);
  SendInputs(throttle, brake, steer, handbrake, Input::GetKey(keys.nitroKey));

  CameraInputs(Input::GetKeyDown(keys.switchCamera), Input::GetKey(keys.cameraLookLEFT), Input::GetKey(keys.cameraLookRIGHT),
               Input::GetKey(keys.cameraLookBACK), Input::GetAxis(keys.orbitXaxis), Input::GetAxis(keys.orbitYaxis));
  if (Input::GetKeyDown(keys.pauseKey)) Pause();
  if (Input::GetKeyDown(keys.respawnKey)) Respawn();
}

void PlayerControl::ControllerInputs() {
  const InputManager* manager = InputManager::instance.get();
  if (!manager) return;
  const InputManager::XboxControllerInput& pad = manager->xboxControllerInput;
  const float throttle = autoAcceleration ? 1.0f : Clamp01(Input::GetAxis(pad.verticalAxis));
  const float brake = Clamp01(Input::GetAxis(pad.negativeVerticalAxis));
  const float steer = std::clamp(Input::GetAxis(pad.horizontalAxis), -1.0f, 1.0f);
  // The button becomes a full or zero value, since SendInputs takes the handbrake as a number.
  const float handbrake = Input::GetButton(pad.handbrakeButton) ? 1.0f : 0.0f;
  SendInputs(throttle, brake, steer, handbrake, Input::GetButton(pad.nitroButton));

  CameraInputs(Input::GetButtonDown(pad.switchCamera), Input::GetButton(pad.cameraLookLEFT),
               Input::GetButton(pad.cameraLookRIGHT), Input::GetButton(pad.cameraLookBACK), Input::GetAxis(pad.orbitXaxis),
               Input::GetAxis(pad.orbitYaxis));
  if (Input::GetButtonDown(pad.pauseButton)) Pause();
  // Held, not pressed: a stuck bus keeps asking until the race puts it back.
  if (Input::GetButton(pad.respawnButton)) Respawn();
}

void PlayerControl::MobileInputs() {
  const InputManager* manager = InputManager::instance.get();
  if (!manager) return;
  const InputManager::MobileInput& buttons = manager->mobileInput;
  float steer = 0;
  if (mobileSteerType == MobileSteerType::TouchSteer) {
    // Opposite presses cancel: right at 1 and left at 0.4 steer 0.6 to the right, and both at 1 go
    // straight.
    if (buttons.steerRight && buttons.steerLeft) steer = buttons.steerRight->inputValue - buttons.steerLeft->inputValue;
  } else {
    // The sideways tilt of the device is used directly as the steering value.
    steer = Input::acceleration().x;
  }
  // A layout without an accelerate or brake button reads them as released.
  const float throttle = autoAcceleration ? 1.0f : Value(buttons.accelerate);
  const float brake = Value(buttons.brake);
  const float handbrake = Value(buttons.handBrake);
  // Nitro is on or off, so it takes the pressed state and not the analogue value used for the
  // pedals.
  const bool nitro = buttons.nitro && buttons.nitro->buttonPressed;
  SendInputs(throttle, brake, steer, handbrake, nitro);
}

void PlayerControl::CameraInputs(bool switchView, bool lookLeft, bool lookRight, bool lookBack, float orbitX,
                                 float orbitY) {
  PlayerCamera* camera = playerCam.get();
  if (!camera) return;
  if (switchView) {
    // The index is stepped first, because CycleCameraPositions shows the view for the index it
    // finds.
    camera->index += 1;
    camera->CycleCameraPositions();
  }
  camera->lookLeft = lookLeft;
  camera->lookRight = lookRight;
  // Holding both side views counts as looking back. Without any key, a velocityDir.z of -3 looks
  // back and -1 does not. The flags are rewritten on each call, so letting go ends the look.
  camera->lookBack = (lookLeft && lookRight) || lookBack || camera->velocityDir.z <= kLookBackReverseSpeed;
  camera->orbitX = orbitX;
  camera->orbitY = orbitY;
}

// True exactly when KeyboardInputs would answer this key with Pause: the component is active, in
// desktop mode, on the keyboard, and the key is the bound one.
bool PlayerControl::PausesOnKey(engine::KeyCode key) const {
  const InputManager* manager = InputManager::instance.get();
  return isActiveAndEnabled() && inputType == InputTypes::Desktop && inputController == InputController::Keyboard &&
         manager && manager->keyboardInput.pauseKey == key;
}

void PlayerControl::Pause() {
  if (RaceManager* race = RaceManager::instance.get()) race->PauseRace();
}

void PlayerControl::SendInputs(float accel, float brake, float steer, float handbrake, bool nitro) {
  // The brake wins over the throttle: accel 1 with brake 0.2 sends a motor input of 0.
  if (brake > 0) accel = 0;
  // The lambda must stay generic. The requires test below depends on the vehicle's type, and in
  // non-template code a missing member would be a compile error instead of false.
  vehicle_controls::ForEach(car_controller.get(), bike_controller.get(), [&](auto& vehicle) {
    vehicle.motorInput = accel;
    vehicle.brakeInput = brake;
    vehicle.steerInput = steer;
    // A two-wheeler has no handbrake.
    if constexpr (requires { vehicle.handbrakeInput; }) vehicle.handbrakeInput = handbrake;
    vehicle.usingNitro = nitro;
  });
}

void PlayerControl::Respawn() {
  RaceManager* race = RaceManager::instance.get();
  if (!race) return;
  const Statistics* stats = GetComponent<Statistics>();
  // Without Statistics, or before any node has been passed, the race manager receives a null node
  // and has to choose the place itself.
  race->RespawnRacer(&object(), stats ? stats->lastPassedNode.get() : nullptr, kRespawnIgnoreCollisionTime);
}

// Reports whether the pad is in use right now: any button held or any listed axis off zero. The
// axis names are fixed here and do not follow the InputManager's bindings.
bool PlayerControl::DetectControllerInput() {
  for (int k = 0; k < engine::kGamepadButtonCount; ++k) {
    // Pad buttons are polled as key codes, which covers all of them without naming each.
    if (Input::GetKey(engine::GamepadButtonKey(static_cast<engine::GamepadButton>(k)))) return true;
  }
  for (const char* axis : {"LeftAnalogHorizontal", "LeftAnalogVertical", "Triggers", "RightAnalogHorizontal",
                           "RightAnalogVertical"}) {
    if (Input::GetAxis(axis) != 0) return true;
  }
  return false;
}

void PlayerControl::OnPhysicsStep() {
  steppedThisFrame_ = true;
  if (autoDetect) AutoDetect();
  // Cleared only after AutoDetect has had its chance to read it, and cleared even when autoDetect
  // is off so that no old press is left over.
  keyDownSinceStep_ = false;
}

void PlayerControl::AutoDetect() {
  // The pad is tested first, so it takes over from the keyboard even when both are used in the
  // same step.
  if (inputController != InputController::XboxController && DetectControllerInput()) {
    inputController = InputController::XboxController;
    engine::Log::Info("Switched to Controller input");
  }
  if (inputController == InputController::Keyboard) return;
  // Pad buttons are key codes too, so a key press alone does not prove the keyboard is in use; the
  // pad must also be idle. Merely letting go of the pad changes nothing.
  if (!DetectControllerInput() && (Input::anyKeyDown() || keyDownSinceStep_)) {
    inputController = InputController::Keyboard;
    engine::Log::Info("Switched to Keyboard input");
  }
}

// Once disabled, no update rewrites the look flags, so a view held at that moment would stay stuck
// without this reset.
void PlayerControl::OnDisable() {
  if (PlayerCamera* camera = playerCam.get()) {
    camera->lookBack = false;
    camera->lookLeft = false;
    camera->lookRight = false;
  }
}

void PlayerControl::Describe(engine::TypeBuilder<PlayerControl>& type) {
  type.Field("inputType", &PlayerControl::inputType)
      .Field("car_controller", &PlayerControl::car_controller)
      .Field("bike_controller", &PlayerControl::bike_controller)
      .Field("inputController", &PlayerControl::inputController)
      .Field("autoDetect", &PlayerControl::autoDetect)
      .Field("mobileSteerType", &PlayerControl::mobileSteerType)
      .Field("autoAcceleration", &PlayerControl::autoAcceleration)
      .Field("playerCam", &PlayerControl::playerCam);
  // MobileControlManager wires its respawn button to this method by the string "Respawn", so a
  // rename has to be made in both places.
  type.Method("Respawn", &PlayerControl::Respawn);
}
