#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "engine/core/Sequence.h"

// Types the text on its object out one character at a time, `delay` seconds apart, ending on
// the whole text.
class TypeWriterEffect : public engine::Component {
 public:
  float delay = 0.1f;
  std::string fullText;
  std::string currentText;

  // Hides the object; offered to buttons and animation events.
  void wait();

  // The first `characters` characters of `text`, counted in whole UTF-8 characters so a
  // prefix never ends inside one.
  static std::string Prefix(const std::string& text, size_t characters);
  static size_t CharacterCount(const std::string& text);

  static void Describe(engine::TypeBuilder<TypeWriterEffect>& type);

 protected:
  void OnStart() override;

 private:
  engine::Sequence PlayText();
  void Show(const std::string& value);
};
