#pragma once

#include <string>

#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIEvent.h"

namespace engine::ui {

// Keys a focused text field understands besides typed text.
enum class EditKey { Backspace, Delete, Left, Right, Home, End, SelectAll, Enter };

// A line of text the player types. A pointer-down focuses it (the window then starts text
// input); typed text replaces the selection at the caret; Enter or a press elsewhere ends
// the edit. Caret and selection are byte offsets that never fall inside a UTF-8 character.
class InputField : public Selectable {
 public:
  Ref<Text> textComponent;  // shows the text
  Ref<Text> placeholder;    // shown while the text is empty
  int characterLimit = 0;  // characters (not bytes); 0 or less: no limit. Applies when text is set.
  Color selectionColor{0.66f, 0.81f, 1, 0.75f};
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

  bool focused() const { return focused_; }
  void Focus();
  // Loses focus and ends the edit.
  void Unfocus();
  int caretPosition() const { return caret_; }
  int selectionStart() const { return std::min(caret_, anchor_); }
  int selectionEnd() const { return std::max(caret_, anchor_); }
  void SetCaret(int position, bool extendSelection = false);
  // Typed text (UTF-8) in place of the selection, as far as the limit lets it; control
  // characters are dropped.
  void Type(const std::string& typed);
  void Press(EditKey key, bool shift = false);

  // A press puts the caret at the character pressed; dragging selects from there.
  void OnPointerDown(const PointerEventData& data) override;
  void OnDrag(const PointerEventData& data) override;

 protected:
  void OnCreate() override;
  void OnLateUpdate() override { ShowText(); }
  void OnDisable() override;

 private:
  std::string Limit(std::string text) const;
  int Boundary(int position) const;
  int CaretAt(Vec2 screenPoint) const;
  int Previous(int position) const;
  int Next(int position) const;
  void Replace(int from, int to, const std::string& with);
  void ShowText();

  std::string text_;
  int caret_ = 0;
  int anchor_ = 0;
  bool focused_ = false;
};

}  // namespace engine::ui
