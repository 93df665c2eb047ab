/*
 * Keeps a scroll position and moves the handle's anchors to match. A press records the position in
 * grabbedValue_, a drag derives a new one from the whole distance since that press, and SetValue
 * clamps it, places the handle and then fires onValueChanged on a change.
 */
#include "engine/ui/Scrollbar.h"

#include <algorithm>

#include "engine/render/Screen.h"
#include "engine/ui/UILayout.h"

namespace engine::ui {
void Scrollbar::Describe(TypeBuilder<Scrollbar>& type) {
  DescribeSelectable(type);
  type.Field("handleRect", &Scrollbar::handleRect)
      .Field("direction", &Scrollbar::direction)
      .Field("value", &Scrollbar::value_)
      .Field("size", &Scrollbar::size)
      .Field("onValueChanged", &Scrollbar::onValueChanged);
  type.Method("SetValue", &Scrollbar::SetValue);
}

float Scrollbar::Clamp(float value) { return std::clamp(value, 0.0f, 1.0f); }

void Scrollbar::SetValue(float value) {
  const float previous = this->value();
  value_ = Clamp(value);
  ShowValue();
  if (value_ == previous) return;
  MethodArgument own;
  own.kind = ArgumentKind::Float;
  own.floatValue = value_;
  onValueChanged.Invoke(own);
}

void Scrollbar::OnPointerDown(const PointerEventData& data) {
  Selectable::OnPointerDown(data);
  grabbedValue_ = value();
}

void Scrollbar::OnDrag(const PointerEventData& data) {
  if (!Operable()) return;
  const Rect track = UILayout::ScreenRect(object(), static_cast<float>(Screen::width()), static_cast<float>(Screen::height()));
  const bool vertical = IsVertical(direction);
  // The handle travels the track less its own length.
  const float travel = (vertical ? track.height : track.width) * (1 - std::clamp(size, 0.0f, 1.0f));
  // A handle as long as the track has nowhere to go, and the division below needs a travel above
  // zero.
  if (travel <= 0) return;
  const Vec2 moved = data.position - data.pressPosition;
  const float along = (vertical ? moved.y : moved.x) / travel;
  // On a 200 pixel track with size 0.2 the travel is 160, so a drag of 40 pixels adds 0.25 to the
  // grabbed position.
  SetValue(grabbedValue_ + (IsReversed(direction) ? -along : along));
}

void Scrollbar::ShowValue() {
  RectTransform* handle = handleRect.get();
  if (!handle) return;
  const float length = std::clamp(size, 0.0f, 1.0f);
  const float start = value() * (1 - length);
  const int axis = IsVertical(direction) ? 1 : 0;
  // Size 0.2 at value 0.25 gives start 0.2: the anchors are 0.2 and 0.4, or 0.6 and 0.8 when
  // reversed.
  handle->anchorMin[axis] = IsReversed(direction) ? 1 - start - length : start;
  handle->anchorMax[axis] = IsReversed(direction) ? 1 - start : start + length;
}

}  // namespace engine::ui
