/*
 * Reveals a text step by step in a sequence started with the component. Each step cuts a longer
 * prefix from fullText, stores it in currentText and copies it to the Text component, then waits.
 * Counting and cutting share one rule for where a UTF-8 character begins, so they agree on the
 * length.
 */
#include "hud/TypeWriterEffect.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/Text.h"

namespace {

// UTF-8 bytes after the first of a character have the form 10xxxxxx; the mask keeps the top two
// bits to test for it.
bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

size_t TypeWriterEffect::CharacterCount(const std::string& text) {
  size_t count = 0;
  for (char c : text) {
    if (!IsContinuationByte(c)) ++count;
  }
  return count;
}

std::string TypeWriterEffect::Prefix(const std::string& text, size_t characters) {
  size_t seen = 0;
  for (size_t at = 0; at < text.size(); ++at) {
    if (IsContinuationByte(text[at])) continue;
    // Stops at the first byte of the next character: for "aé", three bytes long, one character
    // gives "a".
    if (seen == characters) return text.substr(0, at);
    ++seen;
  }
  return text;
}

void TypeWriterEffect::wait() { object().SetActive(false); }

void TypeWriterEffect::OnStart() { StartSequence(PlayText()); }

engine::Sequence TypeWriterEffect::PlayText() {
  const size_t length = CharacterCount(fullText);
  // An empty fullText leaves whatever the Text component already shows.
  if (length == 0) co_return;
  // Starts at 0, so the text is blank for the first delay.
  for (size_t i = 0; i < length; ++i) {
    Show(Prefix(fullText, i));
    co_await engine::WaitSeconds{delay};
  }
  // The last character lands too, so the text stays complete once typed.
  Show(fullText);
}

void TypeWriterEffect::Show(const std::string& value) {
  currentText = value;
  if (auto* text = GetComponent<engine::ui::Text>()) text->text = currentText;
}

void TypeWriterEffect::Describe(engine::TypeBuilder<TypeWriterEffect>& type) {
  type.Field("delay", &TypeWriterEffect::delay);
  type.Field("fullText", &TypeWriterEffect::fullText);
  type.Field("currentText", &TypeWriterEffect::currentText);
  type.Method("wait", &TypeWriterEffect::wait);
}
