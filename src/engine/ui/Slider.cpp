/*
 * Turns pointer positions into values and values into anchors. A press or drag goes through
 * FollowPointer, which measures the pointer along the slider's screen rectangle, then
 * SetNormalizedValue and SetValue, which normalizes the value, places the fill and handle and
 * fires the event on a change. The bounds can change after value_ was stored, so reads go through
 * value(), which normalizes again.
 */
#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Screen.h"
#include "engine/ui/UILayout.h"

namespace engine::ui {
void Slider::Describe(TypeBuilder<Slider>& type) {
  DescribeSelectable(type);
  type.Field("fillRect", &Slider::fillRect)
      .Field("handleRect", &Slider::handleRect)
      .Field("direction", &Slider::direction)
      .Field("minValue", &Slider::minValue)
      .Field("maxValue", &Slider::maxValue)
      .Field("wholeNumbers", &Slider::wholeNumbers)
      .Field("value", &Slider::value_)
      .Field("onValueChanged", &Slider::onValueChanged);
  type.Method("SetValue", &Slider::SetValue);
}

float Slider::Normalize(float value) const {
  // std::clamp needs a low bound that is not above the high one, and minValue may be the larger of
  // the two.
  const float low = std::min(minValue, maxValue);
  const float high = std::max(minValue, maxValue);
  const float clamped = std::clamp(value, low, high);
  // nearbyint in the default rounding mode sends halves to the even neighbour.
  return wholeNumbers ? std::nearbyint(clamped) : clamped;
}

void Slider::SetValue(float value) {
  // Read through value(), so a value_ stored under older bounds is compared as callers see it now.
  const float previous = this->value();
  value_ = Normalize(value);
  ShowValue();
  if (value_ == previous) return;
  MethodArgument own;
  own.kind = ArgumentKind::Float;
  own.floatValue = value_;
  onValueChanged.Invoke(own);
}

void Slider::SetValueWithoutNotify(float value) {
  value_ = Normalize(value);
  ShowValue();
}

float Slider::normalizedValue() const {
  // Equal bounds would make the division below divide by zero.
  if (minValue == maxValue) return 0;
  // This holds for swapped bounds too: from 10 to 0, a value of 8 gives -2 / -10 = 0.2.
  return (value() - minValue) / (maxValue - minValue);
}

void Slider::SetNormalizedValue(float normalized) {
  SetValue(minValue + (maxValue - minValue) * std::clamp(normalized, 0.0f, 1.0f));
}

void Slider::OnPointerDown(const PointerEventData& data) {
  Selectable::OnPointerDown(data);
  FollowPointer(data);
}

void Slider::OnDrag(const PointerEventData& data) { FollowPointer(data); }

void Slider::FollowPointer(const PointerEventData& data) {
  if (!Operable()) return;
  const Rect area = UILayout::ScreenRect(object(), static_cast<float>(Screen::width()), static_cast<float>(Screen::height()));
  const bool vertical = IsVertical(direction);
  const float length = vertical ? area.height : area.width;
  if (length <= 0) return;
  float along = vertical ? (data.position.y - area.y) / length : (data.position.x - area.x) / length;
  along = std::clamp(along, 0.0f, 1.0f);
  SetNormalizedValue(IsReversed(direction) ? 1 - along : along);
}

void Slider::ShowValue() {
  const float at = IsReversed(direction) ? 1 - normalizedValue() : normalizedValue();
  const int axis = IsVertical(direction) ? 1 : 0;
  if (RectTransform* fill = fillRect.get()) {
    // At a normalized value of 0.25 the fill spans 0 to 0.25; reversed, `at` is 0.75 and the fill
    // spans 0.75 to 1.
    fill->anchorMin[axis] = IsReversed(direction) ? at : 0;
    fill->anchorMax[axis] = IsReversed(direction) ? 1 : at;
  }
  if (RectTransform* handle = handleRect.get()) {
    handle->anchorMin[axis] = at;
    handle->anchorMax[axis] = at;
  }
}

}  // namespace engine::ui
