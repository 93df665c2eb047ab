#pragma once

#include "engine/ui/Selectable.h"
#include "engine/ui/UIEvent.h"

namespace engine::ui {

class Toggle : public Selectable {
 public:
  Ref<Image> graphic;      // the check mark: shown while on
  UIEvent onValueChanged;  // dynamic calls get the new state (bool)

  static void Describe(TypeBuilder<Toggle>& type);

  bool isOn() const { return isOn_; }
  // Fires onValueChanged only on a change.
  void SetIsOn(bool on);
  void SetIsOnWithoutNotify(bool on) {
    isOn_ = on;
    ShowState();
  }
  // What the pointer does on a click: flips the state when interactable and active.
  void Click();
  void OnPointerClick(const PointerEventData& data) override;

 protected:
  void OnCreate() override { ShowState(); }
  void OnLateUpdate() override { ShowState(); }

 private:
  void ShowState();

  bool isOn_ = true;
};

}  // namespace engine::ui
