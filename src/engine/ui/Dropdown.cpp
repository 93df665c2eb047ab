/*
 * Keeps a chosen index into a list of options that other code may change at any time, so the index
 * is clamped on reading as well as on writing. A click opens the list, but a press while it is
 * open is handled by EventSystem, which closes it and calls SetValue for the entry hit.
 */
#include "engine/ui/Dropdown.h"

#include <algorithm>

namespace engine::ui {

void Dropdown::Describe(TypeBuilder<Dropdown>& type) {
  DescribeSelectable(type);
  type.Field("captionText", &Dropdown::captionText)
      .Field("options", &Dropdown::options)
      .Field("listColor", &Dropdown::listColor)
      .Field("itemTextColor", &Dropdown::itemTextColor)
      .Field("selectedItemColor", &Dropdown::selectedItemColor)
      .Field("value", &Dropdown::value_)
      .Field("onValueChanged", &Dropdown::onValueChanged);
  type.Method("SetValue", &Dropdown::SetValue)
      .Method("Next", &Dropdown::Next)
      .Method("Previous", &Dropdown::Previous)
      .Method("Show", &Dropdown::Show)
      .Method("Hide", &Dropdown::Hide);
}

// With three options, 7 becomes 2 and -1 becomes 0. The empty case comes first because clamp needs
// an upper bound not below the lower.
int Dropdown::Normalize(int value) const {
  if (options.empty()) return 0;
  return std::clamp(value, 0, static_cast<int>(options.size()) - 1);
}

void Dropdown::SetValue(int value) {
  // The old index is compared as clamped: if the options shrank to three, a stored 5 counts as 2
  // and SetValue(2) fires nothing.
  const int previous = this->value();
  value_ = Normalize(value);
  ShowValue();
  if (value_ == previous) return;
  MethodArgument own;
  own.kind = ArgumentKind::Int;
  own.intValue = value_;
  onValueChanged.Invoke(own);
}

std::string Dropdown::selectedText() const { return options.empty() ? std::string() : options[value()]; }

void Dropdown::Show() {
  if (Operable() && !options.empty()) expanded_ = true;
}

Rect Dropdown::ItemRect(const Rect& own, int item, int count) {
  // The bottom edge of the whole list. With y 100, height 30 and three entries it is 10, so
  // entries sit at 70, 40 and 10; with y 60 it is -30, so they go up to 90, 120 and 150.
  const float below = own.y - own.height * static_cast<float>(count);
  if (below >= 0) return {own.x, own.y - own.height * static_cast<float>(item + 1), own.width, own.height};
  // No room below: the list opens upwards, its first entry nearest the dropdown.
  return {own.x, own.y + own.height * static_cast<float>(item + 1), own.width, own.height};
}

void Dropdown::OnPointerClick(const PointerEventData&) {
  if (expanded_) Hide();
  else Show();
}

void Dropdown::ShowValue() {
  if (Text* caption = captionText.get()) caption->text = selectedText();
}

}  // namespace engine::ui
