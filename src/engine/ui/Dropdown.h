#pragma once

#include <string>
#include <vector>

#include "engine/ui/Selectable.h"
#include "engine/ui/UIEvent.h"

namespace engine::ui {

// A choice of one entry of `options` by index.
class Dropdown : public Selectable {
 public:
  std::vector<std::string> options;
  UIEvent onValueChanged;  // dynamic calls get the new index (int)

  static void Describe(TypeBuilder<Dropdown>& type);

  // The chosen index, kept within the options as they are now; 0 when there are none.
  int value() const { return Normalize(value_); }
  // Fires onValueChanged only when the index, once brought within the options, changes.
  void SetValue(int value);
  void SetValueWithoutNotify(int value) { value_ = Normalize(value); }
  // The chosen entry's text, or "" without options.
  std::string selectedText() const;

 private:
  int Normalize(int value) const;

  int value_ = 0;
};

}  // namespace engine::ui
