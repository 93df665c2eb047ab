#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "engine/ui/PointerHandler.h"

// One on-screen driving button: a finger on it makes a value that rises smoothly to 1, and
// lifting it lets the value fall back to 0, so tapping steers gently and holding steers fully.
class UIButton : public engine::Component, public engine::ui::PointerHandler {
 public:
  enum class ButtonAction : int {
    Accelerate = 0,
    Brake = 1,
    Handbrake = 2,
    SteerLeft = 3,
    SteerRight = 4,
    Nitro = 5,
    SwitchCamera = 6,
    Respawn = 7,
    Pause = 8
  };

  ButtonAction buttonAction = ButtonAction::Accelerate;
  float inputValue = 0;
  float inputSensitivity = 1.5f;
  bool buttonPressed = false;

  void OnPointerDown(const engine::ui::PointerEventData& data) override;
  void OnPointerUp(const engine::ui::PointerEventData& data) override;

  static void Describe(engine::TypeBuilder<UIButton>& type);

 protected:
  void OnUpdate() override;
  void OnDisable() override;

 private:
  // Every finger on it: the button stays down until the last one lifts.
  std::vector<int> fingers_;
};
