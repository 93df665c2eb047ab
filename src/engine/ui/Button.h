#pragma once

#include "engine/ui/Selectable.h"
#include "engine/ui/UIEvent.h"

namespace engine::ui {

class Button : public Selectable {
 public:
  UIEvent onClick;

  static void Describe(TypeBuilder<Button>& type);

  // What the pointer does on a click: fires onClick when interactable and active.
  void Click();
  void OnPointerClick(const PointerEventData& data) override;
};

}  // namespace engine::ui
