#pragma once

#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "engine/core/Ref.h"
#include "engine/ui/Text.h"

// Blinks the text on its object: the alpha rises from 0 to 1 and falls back, on the unscaled
// clock so a warning keeps blinking while the race is paused.
class TextAlpha : public engine::Component {
 public:
  float fadeSpeed = 2;  // one rise and fall takes 2 / fadeSpeed seconds
  engine::Ref<engine::ui::Text> text;

  // The alpha at `time` seconds: a triangle wave from 0 up to 1 and back.
  static float Alpha(float time, float fadeSpeed);

  static void Describe(engine::TypeBuilder<TextAlpha>& type);

 protected:
  void OnStart() override;
  void OnUpdate() override;
};
