#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

namespace engine::ui {

void Slider::Describe(TypeBuilder<Slider>& type) {
  DescribeSelectable(type);
  type.Field("minValue", &Slider::minValue)
      .Field("maxValue", &Slider::maxValue)
      .Field("wholeNumbers", &Slider::wholeNumbers)
      .Field("value", &Slider::value_)
      .Field("onValueChanged", &Slider::onValueChanged);
  type.Method("SetValue", &Slider::SetValue);
}

float Slider::Normalize(float value) const {
  const float low = std::min(minValue, maxValue);
  const float high = std::max(minValue, maxValue);
  const float clamped = std::clamp(value, low, high);
  // nearbyint in the default rounding mode sends halves to the even neighbour.
  return wholeNumbers ? std::nearbyint(clamped) : clamped;
}

void Slider::SetValue(float value) {
  const float previous = this->value();
  value_ = Normalize(value);
  if (value_ == previous) return;
  MethodArgument own;
  own.kind = ArgumentKind::Float;
  own.floatValue = value_;
  onValueChanged.Invoke(own);
}

void Slider::SetValueWithoutNotify(float value) { value_ = Normalize(value); }

float Slider::normalizedValue() const {
  if (minValue == maxValue) return 0;
  return (value() - minValue) / (maxValue - minValue);
}

}  // namespace engine::ui
