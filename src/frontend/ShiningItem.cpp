/*
 * Runs an endless sequence that moves the band from Min to Max over shiningTime seconds, rests
 * briefly and starts again. OnEnable starts it, OnDisable stops it, and Set passes each value to
 * the picture's material.
 */
#include "frontend/ShiningItem.h"

#include <algorithm>

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"

// Runs from creation on and again each time the picture comes back; going away ends it.
void ShiningItem::OnEnable() {
  sr = GetComponent<engine::ui::Image>();
  StartSequence(Shine());
}

void ShiningItem::OnDisable() { StopAllSequences(); }

engine::Sequence ShiningItem::Shine() {
  for (;;) {
    float elapsed = 0;
    const float speed = 1 / shiningTime;
    Set("_Width", width);
    while (elapsed <= shiningTime) {
      elapsed += engine::Time::deltaTime();
      // The last frame can overshoot the sweep, so the share is capped at 1 and the band ends
      // exactly at Max. With a shiningTime of 2, half a second gives 0.25.
      const float t = std::clamp(elapsed * speed, 0.0f, 1.0f);
      Set("_TimeController", Min + (Max - Min) * t);
      co_await engine::NextFrame{};
    }
    co_await engine::WaitSeconds{0.1f};
    Set("_Width", 0);
  }
}

void ShiningItem::Set(const char* property, float value) {
  if (engine::ui::Image* image = sr.get()) {
    if (engine::Material* material = image->materialInstance()) material->SetFloat(property, value);
  }
}

void ShiningItem::Describe(engine::TypeBuilder<ShiningItem>& type) {
  type.Field("shiningTime", &ShiningItem::shiningTime);
  type.Field("width", &ShiningItem::width);
  type.Field("Max", &ShiningItem::Max);
  type.Field("Min", &ShiningItem::Min);
  type.Field("sr", &ShiningItem::sr);
  type.Field("isShining", &ShiningItem::isShining);
}
