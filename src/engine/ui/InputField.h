#pragma once

#include <string>

#include "engine/ui/Selectable.h"
#include "engine/ui/UIEvent.h"

namespace engine::ui {

// A line of text the player types.
class InputField : public Selectable {
 public:
  int characterLimit = 0;  // characters (not bytes); 0 or less: no limit. Applies when text is set.
  UIEvent onValueChanged;  // dynamic calls get the new text (string)
  UIEvent onEndEdit;       // dynamic calls get the final text (string)

  static void Describe(TypeBuilder<InputField>& type);

  const std::string& text() const { return text_; }
  // Cuts to characterLimit (never inside a UTF-8 character) and fires onValueChanged only
  // when the text changes.
  void SetText(std::string text);
  void SetTextWithoutNotify(std::string text);
  // What the keyboard does when the player finishes (enter, focus lost): fires onEndEdit.
  void EndEdit();

 protected:
  void OnCreate() override;

 private:
  std::string Limit(std::string text) const;

  std::string text_;
};

}  // namespace engine::ui
