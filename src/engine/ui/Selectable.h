#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerHandler.h"

namespace engine {
template <class T>
class TypeBuilder;
}

namespace engine::ui {

// The base of the elements a player operates. A control that is not interactable ignores
// the pointer; code may still set its value. Its look tints its target graphic: normal,
// pressed while a pointer that went down on it is still down, disabled when not operable.
class Selectable : public Component, public PointerHandler {
 public:
  bool interactable = true;
  Ref<Image> targetGraphic;  // empty: the Image on the control's own object
  Color normalColor = Color::White();
  Color pressedColor{0.78f, 0.78f, 0.78f, 1};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

  // Interactable, enabled and on an active object: what a pointer may operate.
  bool Operable() const { return interactable && isActiveAndEnabled(); }
  // A pointer that went down on it is still down.
  bool pressed() const { return !pressedBy_.empty(); }
  // The tint of its look as things stand.
  Color CurrentTint() const;
  // The graphic the look tints (targetGraphic, else the Image on this object), or nullptr.
  Image* Graphic() const;

  void OnPointerDown(const PointerEventData& data) override;
  void OnPointerUp(const PointerEventData& data) override;

 protected:
  // For a control's Describe: its inherited fields come first in level data too.
  template <class T>
  static void DescribeSelectable(TypeBuilder<T>& type) {
    type.Field("interactable", static_cast<bool T::*>(&Selectable::interactable))
        .Field("targetGraphic", static_cast<Ref<Image> T::*>(&Selectable::targetGraphic))
        .Field("normalColor", static_cast<Color T::*>(&Selectable::normalColor))
        .Field("pressedColor", static_cast<Color T::*>(&Selectable::pressedColor))
        .Field("disabledColor", static_cast<Color T::*>(&Selectable::disabledColor));
  }
  void OnDisable() override { pressedBy_.clear(); }

 private:
  std::vector<int> pressedBy_;
};

}  // namespace engine::ui
