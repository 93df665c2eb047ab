#pragma once

#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UIEvent.h"

namespace engine::ui {

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

inline bool IsVertical(SliderDirection d) { return d == SliderDirection::BottomToTop || d == SliderDirection::TopToBottom; }
// Whether the value grows toward the left or the bottom.
inline bool IsReversed(SliderDirection d) { return d == SliderDirection::RightToLeft || d == SliderDirection::TopToBottom; }

// A value between minValue and maxValue; with wholeNumbers it is rounded, halves to even.
// A pointer pressed or dragged on it sets the value from where it is along the slider's
// rectangle; the fill and the handle follow the value.
class Slider : public Selectable {
 public:
  Ref<RectTransform> fillRect;    // stretched from the start to the value
  Ref<RectTransform> handleRect;  // centred on the value
  SliderDirection direction = SliderDirection::LeftToRight;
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
  void SetNormalizedValue(float normalized);

  void OnPointerDown(const PointerEventData& data) override;
  void OnDrag(const PointerEventData& data) override;

 protected:
  void OnCreate() override { ShowValue(); }
  void OnLateUpdate() override { ShowValue(); }

 private:
  float Normalize(float value) const;
  void FollowPointer(const PointerEventData& data);
  void ShowValue();

  float value_ = 0;
};

}  // namespace engine::ui
