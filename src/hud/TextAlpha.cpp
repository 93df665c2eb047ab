/*
 * Drives a text's opacity each frame from a triangle wave over the unscaled clock, so the blink
 * depends on the time alone and carries no state between frames.
 */
#include "hud/TextAlpha.h"

#include <cmath>

#include "engine/core/Time.h"

float TextAlpha::Alpha(float time, float fadeSpeed) {
  // With fadeSpeed 2, time 0.75 gives phase 1.5 and so alpha 0.5 on the way down.
  float phase = std::fmod(time * fadeSpeed, 2.0f);
  // fmod keeps the sign of its dividend, so a negative product is moved back into the 0 to 2
  // range.
  if (phase < 0) phase += 2.0f;
  return phase <= 1.0f ? phase : 2.0f - phase;
}

void TextAlpha::OnStart() { text = GetComponent<engine::ui::Text>(); }

void TextAlpha::OnUpdate() {
  engine::ui::Text* shown = text.get();
  if (!shown || !shown->enabled() || shown->text.empty()) return;
  shown->color.a = Alpha(engine::Time::unscaledTime(), fadeSpeed);
}

void TextAlpha::Describe(engine::TypeBuilder<TextAlpha>& type) {
  type.Field("fadeSpeed", &TextAlpha::fadeSpeed);
  type.Field("text", &TextAlpha::text);
}
