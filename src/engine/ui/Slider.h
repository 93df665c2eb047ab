#pragma once

#include "engine/ui/Selectable.h"
#include "engine/ui/UIEvent.h"

namespace engine::ui {

// A value between minValue and maxValue; with wholeNumbers it is rounded, halves to even.
class Slider : public Selectable {
 public:
  float minValue = 0;
  float maxValue = 1;
  bool wholeNumbers = false;
  UIEvent onValueChanged;  // dynamic calls get the new value (float)

  static void Describe(TypeBuilder<Slider>& type);

  // Always within the bounds as they are now, even after they changed.
  float value() const { return Normalize(value_); }
  // Fires onValueChanged only when the clamped, rounded value differs from the current one.
  void SetValue(float value);
  void SetValueWithoutNotify(float value);
  // The value as 0..1 of the range (0 when the range is empty).
  float normalizedValue() const;

 private:
  float Normalize(float value) const;

  float value_ = 0;
};

}  // namespace engine::ui
