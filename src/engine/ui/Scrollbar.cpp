#include "engine/ui/Scrollbar.h"

#include <algorithm>

namespace engine::ui {

void Scrollbar::Describe(TypeBuilder<Scrollbar>& type) {
  DescribeSelectable(type);
  type.Field("value", &Scrollbar::value_).Field("size", &Scrollbar::size).Field("onValueChanged", &Scrollbar::onValueChanged);
  type.Method("SetValue", &Scrollbar::SetValue);
}

float Scrollbar::Clamp(float value) { return std::clamp(value, 0.0f, 1.0f); }

void Scrollbar::SetValue(float value) {
  const float previous = this->value();
  value_ = Clamp(value);
  if (value_ == previous) return;
  MethodArgument own;
  own.kind = ArgumentKind::Float;
  own.floatValue = value_;
  onValueChanged.Invoke(own);
}

}  // namespace engine::ui
