#include "engine/ui/Dropdown.h"

#include <algorithm>

namespace engine::ui {

void Dropdown::Describe(TypeBuilder<Dropdown>& type) {
  DescribeSelectable(type);
  type.Field("options", &Dropdown::options).Field("value", &Dropdown::value_).Field("onValueChanged", &Dropdown::onValueChanged);
  type.Method("SetValue", &Dropdown::SetValue);
}

int Dropdown::Normalize(int value) const {
  if (options.empty()) return 0;
  return std::clamp(value, 0, static_cast<int>(options.size()) - 1);
}

void Dropdown::SetValue(int value) {
  const int previous = this->value();
  value_ = Normalize(value);
  if (value_ == previous) return;
  MethodArgument own;
  own.kind = ArgumentKind::Int;
  own.intValue = value_;
  onValueChanged.Invoke(own);
}

std::string Dropdown::selectedText() const { return options.empty() ? std::string() : options[value()]; }

}  // namespace engine::ui
