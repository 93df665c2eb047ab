#pragma once

#include "engine/ui/Selectable.h"
#include "engine/ui/UIEvent.h"

namespace engine::ui {

class Toggle : public Selectable {
 public:
  UIEvent onValueChanged;  // dynamic calls get the new state (bool)

  static void Describe(TypeBuilder<Toggle>& type);

  bool isOn() const { return isOn_; }
  // Fires onValueChanged only on a change.
  void SetIsOn(bool on);
  void SetIsOnWithoutNotify(bool on) { isOn_ = on; }
  // What the pointer does on a click: flips the state when interactable and active.
  void Click();

 private:
  bool isOn_ = true;
};

}  // namespace engine::ui
