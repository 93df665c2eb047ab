#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "engine/core/Ref.h"
#include "engine/ui/Text.h"

// A new player's first race says how to drive and where the help is: the line shows from the
// grid until `showFor` seconds after the start, once per player (the store remembers it).
class FirstRaceHint : public engine::Component {
 public:
  engine::Ref<engine::ui::Text> hintText;
  std::string keyboardHint;
  std::string touchHint;
  float showFor = 8;
  std::string shownKey = "FirstRaceHintShown";

  static void Describe(engine::TypeBuilder<FirstRaceHint>& type);

 protected:
  void OnStart() override;
  void OnUpdate() override;

 private:
  void Hide();
  bool showing_ = false;
  float sinceStart_ = 0;
};
