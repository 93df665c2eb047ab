#pragma once

#include "engine/core/Component.h"

namespace engine {
template <class T>
class TypeBuilder;
}

namespace engine::ui {

// The base of the elements a player operates. A control that is not interactable ignores
// the pointer; code may still set its value.
class Selectable : public Component {
 public:
  bool interactable = true;

 protected:
  // For a control's Describe: its inherited fields come first in level data too.
  template <class T>
  static void DescribeSelectable(TypeBuilder<T>& type) {
    type.Field("interactable", static_cast<bool T::*>(&Selectable::interactable));
  }
  // Interactable, enabled and on an active object: what a pointer may operate.
  bool Operable() const { return interactable && isActiveAndEnabled(); }
};

}  // namespace engine::ui
