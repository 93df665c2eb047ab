#pragma once

#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Sequence.h"

class PlayerControl;
class UIButton;

// The race scene's on-screen controls: a touch layout (steering buttons) and a tilt layout
// (steering by tilting the phone), chosen by the stored "MobileControlType". It hands the
// buttons of the layout on screen to the input manager and wires respawn, switch camera and
// pause.
//
// Start-up order: the player's vehicle (and its control) is spawned by the race manager's own
// start-up, and only the control knows the player camera, so the buttons are collected when the
// control asks for its layout (UpdateControls), after the layout is shown and the camera found.
// Collecting again is harmless: the record is refilled from the visible layout and a button is
// never wired twice.
class MobileControlManager : public engine::Component {
 public:
  static engine::Ref<MobileControlManager> instance;

  engine::Ref<PlayerControl> playerControl;
  engine::Ref<engine::SceneObject> touchPanel;
  engine::Ref<engine::SceneObject> tiltPanel;

  // Shows the stored layout and sets the control's steering to match; then collects its buttons.
  void UpdateControls(PlayerControl& control);
  void SetMobileUiButtons();

  static void Describe(engine::TypeBuilder<MobileControlManager>& type);

 protected:
  void OnCreate() override;
  void OnStart() override;
  void OnDestroy() override;

 private:
  void Wire(UIButton& button);
  engine::Sequence TellNoTilt();
  bool toldNoTilt_ = false;  // the layout is chosen more than once at start-up; say it once
};
