/*
 * Edits one line of UTF-8 text held in `text_`. The caret and the anchor are byte offsets into it,
 * the selection is what lies between them, and the two are equal when nothing is selected. Typing
 * and erasing work only while the field is focused and both go through Replace, which applies the
 * character limit, shows the result and then fires onValueChanged. Losing focus fires onEndEdit.
 */
#include "engine/ui/InputField.h"

#include <algorithm>

#include "engine/render/Screen.h"
#include "engine/ui/CanvasDrawer.h"

namespace engine::ui {
namespace {

MethodArgument TextArgument(const std::string& text) {
  MethodArgument own;
  own.kind = ArgumentKind::String;
  own.stringValue = text;
  return own;
}

// UTF-8 bytes after a character's first have the top bits 10. "é" is C3 A9: A9 masked gives 80, a
// continuation, while C3 gives C0.
bool Continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Counts first bytes, so "né" is 2 characters in 3 bytes.
int Characters(const std::string& text) {
  return static_cast<int>(std::count_if(text.begin(), text.end(), [](char c) { return !Continuation(c); }));
}

// The first `characters` characters of the text.
std::string CutTo(std::string text, int characters) {
  int seen = 0;
  for (size_t k = 0; k < text.size(); ++k) {
    if (Continuation(text[k])) continue;
    // Cuts at the first byte of the character after the last one kept, so none is split: "né!" cut
    // to 2 stops at byte 3.
    if (seen == characters) {
      text.resize(k);
      break;
    }
    ++seen;
  }
  return text;
}

}  // namespace

void InputField::Describe(TypeBuilder<InputField>& type) {
  DescribeSelectable(type);
  type.Field("textComponent", &InputField::textComponent)
      .Field("placeholder", &InputField::placeholder)
      .Field("text", &InputField::text_)
      .Field("characterLimit", &InputField::characterLimit)
      .Field("selectionColor", &InputField::selectionColor)
      .Field("onValueChanged", &InputField::onValueChanged)
      .Field("onEndEdit", &InputField::onEndEdit);
  type.Method("SetText", &InputField::SetText).Method("EndEdit", &InputField::EndEdit);
}

void InputField::OnCreate() {
  // The "text" field is loaded straight into the member, so the limit is applied here, without
  // firing an event.
  text_ = Limit(std::move(text_));
  caret_ = anchor_ = static_cast<int>(text_.size());
  ShowText();
}

void InputField::OnDisable() {
  Selectable::OnDisable();
  if (focused_) Unfocus();
}

std::string InputField::Limit(std::string text) const {
  // A limit of zero or less means no limit.
  return characterLimit > 0 ? CutTo(std::move(text), characterLimit) : text;
}

void InputField::SetText(std::string text) {
  text = Limit(std::move(text));
  // Compared after the limit: with limit 3 and "abc" shown, setting "abcd" changes nothing, fires
  // nothing and leaves the caret alone.
  if (text == text_) return;
  text_ = std::move(text);
  caret_ = anchor_ = static_cast<int>(text_.size());
  ShowText();
  onValueChanged.Invoke(TextArgument(text_));
}

void InputField::SetTextWithoutNotify(std::string text) {
  text_ = Limit(std::move(text));
  caret_ = anchor_ = static_cast<int>(text_.size());
  ShowText();
}

void InputField::EndEdit() { onEndEdit.Invoke(TextArgument(text_)); }

void InputField::Focus() {
  if (!Operable()) return;
  focused_ = true;
}

void InputField::Unfocus() {
  // Makes onEndEdit fire once per edit, although Enter and a later press elsewhere both lead here.
  // The flag is cleared before the event, so a listener that disables the field does not fire it
  // again.
  if (!focused_) return;
  focused_ = false;
  anchor_ = caret_;
  EndEdit();
}

// Clamps to the text and steps back to the start of a character. The end of the text is a valid
// position and is not read as a byte.
int InputField::Boundary(int position) const {
  position = std::clamp(position, 0, static_cast<int>(text_.size()));
  while (position > 0 && position < static_cast<int>(text_.size()) && Continuation(text_[position])) --position;
  return position;
}

int InputField::Previous(int position) const { return position <= 0 ? 0 : Boundary(position - 1); }

// Steps over one whole character: in "né", from 1 to 3.
int InputField::Next(int position) const {
  const int size = static_cast<int>(text_.size());
  if (position >= size) return size;
  ++position;
  while (position < size && Continuation(text_[position])) ++position;
  return position;
}

void InputField::SetCaret(int position, bool extendSelection) {
  caret_ = Boundary(position);
  // When extending, the anchor stays behind as the fixed end of the selection.
  if (!extendSelection) anchor_ = caret_;
}

// Needs from <= to, both within the text and on character boundaries; substr throws when a start
// lies past the end.
void InputField::Replace(int from, int to, const std::string& with) {
  const std::string head = text_.substr(0, from);
  const std::string tail = text_.substr(to);
  std::string typed = with;
  if (characterLimit > 0) {
    // What the limit cuts comes off the typed part, never off the text around it.
    const int room = characterLimit - Characters(head) - Characters(tail);
    // With limit 5, typing "xyz" in the middle of "abcd" leaves room for 1 and gives "abxcd". Room
    // is negative when the text already exceeds the limit; CutTo never matches a negative count
    // and would keep everything, hence the max.
    typed = CutTo(typed, std::max(room, 0));
  }
  const std::string next = head + typed + tail;
  const bool changed = next != text_;
  text_ = next;
  caret_ = anchor_ = static_cast<int>(head.size() + typed.size());
  ShowText();
  // Fired last, when text, caret and display agree, and not when a selection was replaced by the
  // same text.
  if (changed) onValueChanged.Invoke(TextArgument(text_));
}

void InputField::Type(const std::string& typed) {
  if (!focused_) return;
  // One line of text: line breaks, tabs and other control characters are not typed into it.
  std::string printable;
  for (char c : typed) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte != 0x7F) printable += c;
  }
  // Input of control characters alone must not reach Replace, which would erase the selection.
  if (printable.empty()) return;
  Replace(selectionStart(), selectionEnd(), printable);
}

void InputField::Press(EditKey key, bool shift) {
  if (!focused_) return;
  const bool selection = caret_ != anchor_;
  switch (key) {
    case EditKey::Backspace:
      if (selection) Replace(selectionStart(), selectionEnd(), "");
      else if (caret_ > 0) Replace(Previous(caret_), caret_, "");
      break;
    case EditKey::Delete:
      if (selection) Replace(selectionStart(), selectionEnd(), "");
      else if (caret_ < static_cast<int>(text_.size())) Replace(caret_, Next(caret_), "");
      break;
    case EditKey::Left:
      // Without shift an arrow drops the selection and goes to its edge instead of moving by a
      // character: with 1 to 4 selected, Left goes to 1 and Right to 4.
      if (selection && !shift) SetCaret(selectionStart());
      else SetCaret(Previous(caret_), shift);
      break;
    case EditKey::Right:
      if (selection && !shift) SetCaret(selectionEnd());
      else SetCaret(Next(caret_), shift);
      break;
    case EditKey::Home: SetCaret(0, shift); break;
    case EditKey::End: SetCaret(static_cast<int>(text_.size()), shift); break;
    case EditKey::SelectAll:
      anchor_ = 0;
      caret_ = static_cast<int>(text_.size());
      break;
    case EditKey::Enter: Unfocus(); break;
  }
}

void InputField::OnPointerDown(const PointerEventData& data) {
  Selectable::OnPointerDown(data);
  Focus();
  // Focus is refused when the field is not operable, so the flag is tested again. This also puts
  // the anchor where a following drag starts selecting.
  if (focused_) SetCaret(CaretAt(data.position));
}

void InputField::OnDrag(const PointerEventData& data) {
  if (focused_) SetCaret(CaretAt(data.position), true);
}

int InputField::CaretAt(Vec2 screenPoint) const {
  return CanvasDrawer::CaretIndexAt(*this, screenPoint, static_cast<float>(Screen::width()), static_cast<float>(Screen::height()));
}

void InputField::ShowText() {
  if (Text* shown = textComponent.get()) shown->text = text_;
  // The placeholder shows only while the text is empty.
  if (Text* hint = placeholder.get()) hint->SetEnabled(text_.empty());
}

}  // namespace engine::ui
