#pragma once

#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "engine/core/Ref.h"
#include "engine/input/KeyCode.h"

class Car_Controller;
class Motorbike_Controller;
class PlayerCamera;

// The player's driver of a vehicle: every frame it reads the keyboard, the game controller or
// the on-screen controls and writes the vehicle's inputs. On the desktop it also looks around,
// switches views, pauses and asks for a respawn. The race hands the vehicle between it and the
// AI by enabling one and disabling the other.
class PlayerControl : public engine::Component {
 public:
  enum class InputTypes : int { Desktop = 0, Mobile = 1, Automatic = 2 };
  enum class InputController : int { Keyboard = 0, XboxController = 1 };
  enum class MobileSteerType : int { TiltToSteer = 0, TouchSteer = 1 };

  InputTypes inputType = InputTypes::Automatic;
  engine::Ref<Car_Controller> car_controller;
  engine::Ref<Motorbike_Controller> bike_controller;
  InputController inputController = InputController::Keyboard;
  bool autoDetect = true;
  MobileSteerType mobileSteerType = MobileSteerType::TiltToSteer;
  bool autoAcceleration = false;
  engine::Ref<PlayerCamera> playerCam;

  void SendInputs(float accel, float brake, float steer, float handbrake, bool nitro);
  // Puts this vehicle back on the track at the last path node it passed.
  void Respawn();
  // Any game-controller button held or stick or trigger off rest this instant.
  static bool DetectControllerInput();
  // Mobile and Automatic read the on-screen controls.
  bool UsesMobileControls() const { return inputType == InputTypes::Mobile || inputType == InputTypes::Automatic; }
  // Switches a running vehicle to the on-screen controls of the stored layout (trying the phone
  // controls on a desktop).
  void UseMobileControls();
  // Whether this frame's reading of the keyboard pauses the race on this key (the player
  // drives with the keyboard and it is the pause key), so nobody else need act on it.
  bool PausesOnKey(engine::KeyCode key) const;

  static void Describe(engine::TypeBuilder<PlayerControl>& type);

 protected:
  void OnCreate() override;
  void OnStart() override;
  void OnUpdate() override;
  void OnPhysicsStep() override;
  void OnDisable() override;

 private:
  void KeyboardInputs();
  void ControllerInputs();
  void MobileInputs();
  // The look flags and orbit axes of the player camera, and its view switch.
  void CameraInputs(bool switchView, bool lookLeft, bool lookRight, bool lookBack, float orbitX, float orbitY);
  void Pause();
  void AutoDetect();

  // A key that went down in a frame with no physics step still counts at the next step.
  bool keyDownSinceStep_ = false;
  bool steppedThisFrame_ = false;
};
