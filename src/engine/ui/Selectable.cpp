/*
 * Tracks which pointers hold a control down and picks its tint and graphic. A press adds the
 * pointer's id once, a release removes it, and the control counts as pressed while the list is not
 * empty.
 */
#include "engine/ui/Selectable.h"

#include <algorithm>

#include "engine/core/SceneObject.h"

namespace engine::ui {

Color Selectable::CurrentTint() const {
  if (!Operable()) return disabledColor;
  return pressed() ? pressedColor : normalColor;
}

Image* Selectable::Graphic() const {
  if (Image* target = targetGraphic.get()) return target;
  return object().GetComponent<Image>();
}

void Selectable::OnPointerDown(const PointerEventData& data) {
  if (!Operable()) return;
  if (std::find(pressedBy_.begin(), pressedBy_.end(), data.pointerId) == pressedBy_.end()) pressedBy_.push_back(data.pointerId);
}

void Selectable::OnPointerUp(const PointerEventData& data) {
  // Does not ask Operable(), so a control switched off during a press still forgets the pointer
  // when it lifts.
  pressedBy_.erase(std::remove(pressedBy_.begin(), pressedBy_.end(), data.pointerId), pressedBy_.end());
}

}  // namespace engine::ui
