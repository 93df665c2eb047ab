#include "engine/ui/InputField.h"

namespace engine::ui {
namespace {

MethodArgument TextArgument(const std::string& text) {
  MethodArgument own;
  own.kind = ArgumentKind::String;
  own.stringValue = text;
  return own;
}

}  // namespace

void InputField::Describe(TypeBuilder<InputField>& type) {
  DescribeSelectable(type);
  type.Field("text", &InputField::text_)
      .Field("characterLimit", &InputField::characterLimit)
      .Field("onValueChanged", &InputField::onValueChanged)
      .Field("onEndEdit", &InputField::onEndEdit);
  type.Method("SetText", &InputField::SetText).Method("EndEdit", &InputField::EndEdit);
}

void InputField::OnCreate() { text_ = Limit(std::move(text_)); }

std::string InputField::Limit(std::string text) const {
  if (characterLimit <= 0) return text;
  int characters = 0;
  for (size_t k = 0; k < text.size(); ++k) {
    // Continuation bytes (10xxxxxx) belong to the character before them.
    if ((static_cast<unsigned char>(text[k]) & 0xC0) == 0x80) continue;
    if (characters == characterLimit) {
      text.resize(k);
      break;
    }
    ++characters;
  }
  return text;
}

void InputField::SetText(std::string text) {
  text = Limit(std::move(text));
  if (text == text_) return;
  text_ = std::move(text);
  onValueChanged.Invoke(TextArgument(text_));
}

void InputField::SetTextWithoutNotify(std::string text) { text_ = Limit(std::move(text)); }

void InputField::EndEdit() { onEndEdit.Invoke(TextArgument(text_)); }

}  // namespace engine::ui
