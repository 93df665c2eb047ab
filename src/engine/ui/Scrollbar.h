#pragma once

#include "engine/ui/Selectable.h"
#include "engine/ui/UIEvent.h"

namespace engine::ui {

// A scroll position 0..1 with a handle `size` (0..1) of the track.
class Scrollbar : public Selectable {
 public:
  float size = 0.2f;
  UIEvent onValueChanged;  // dynamic calls get the new position (float)

  static void Describe(TypeBuilder<Scrollbar>& type);

  float value() const { return Clamp(value_); }
  // Fires onValueChanged only when the clamped position changes.
  void SetValue(float value);
  void SetValueWithoutNotify(float value) { value_ = Clamp(value); }

 private:
  static float Clamp(float value);

  float value_ = 0;
};

}  // namespace engine::ui
