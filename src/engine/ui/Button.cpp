/*
 * Sends pointer clicks and the reflected Click method through one check, so neither fires onClick
 * unless Operable holds.
 */
#include "engine/ui/Button.h"

namespace engine::ui {

void Button::Describe(TypeBuilder<Button>& type) {
  DescribeSelectable(type);
  type.Field("onClick", &Button::onClick);
  type.Method("Click", &Button::Click);
}

void Button::Click() {
  if (Operable()) onClick.Invoke();
}

void Button::OnPointerClick(const PointerEventData&) { Click(); }

}  // namespace engine::ui
