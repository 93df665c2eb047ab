#pragma once

#include <string>
#include <vector>

#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIEvent.h"

namespace engine::ui {

// A choice of one entry of `options` by index. A click opens the list of options under it
// (over it when there is no room below); a click on an entry chooses it, anywhere else
// closes the list.
class Dropdown : public Selectable {
 public:
  Ref<Text> captionText;  // shows the chosen entry
  std::vector<std::string> options;
  Color listColor{0.95f, 0.95f, 0.95f, 1};
  Color itemTextColor{0.1f, 0.1f, 0.1f, 1};
  Color selectedItemColor{0.75f, 0.85f, 1, 1};
  UIEvent onValueChanged;  // dynamic calls get the new index (int)

  static void Describe(TypeBuilder<Dropdown>& type);

  // The chosen index, kept within the options as they are now; 0 when there are none.
  int value() const { return Normalize(value_); }
  // Fires onValueChanged only when the index, once brought within the options, changes.
  void SetValue(int value);
  // One entry on or back, staying within the options: what a stepper's plus and minus do.
  void Next() { SetValue(value() + 1); }
  void Previous() { SetValue(value() - 1); }
  void SetValueWithoutNotify(int value) {
    value_ = Normalize(value);
    ShowValue();
  }
  // The chosen entry's text, or "" without options.
  std::string selectedText() const;

  bool expanded() const { return expanded_; }
  void Show();
  void Hide() { expanded_ = false; }
  // Entry `item` of the open list of `count` entries, for a dropdown whose own rectangle
  // (screen pixels, bottom-left origin) is `own`.
  static Rect ItemRect(const Rect& own, int item, int count);

  void OnPointerClick(const PointerEventData& data) override;

 protected:
  void OnCreate() override { ShowValue(); }
  void OnLateUpdate() override { ShowValue(); }
  void OnDisable() override {
    Selectable::OnDisable();
    expanded_ = false;
  }

 private:
  int Normalize(int value) const;
  void ShowValue();

  int value_ = 0;
  bool expanded_ = false;
};

}  // namespace engine::ui
