#pragma once

#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UIEvent.h"

namespace engine::ui {

// A scroll position 0..1 with a handle `size` (0..1) of the track. Dragging moves the
// handle with the pointer; the handle's anchors follow the position.
class Scrollbar : public Selectable {
 public:
  Ref<RectTransform> handleRect;
  SliderDirection direction = SliderDirection::LeftToRight;
  float size = 0.2f;
  UIEvent onValueChanged;  // dynamic calls get the new position (float)

  static void Describe(TypeBuilder<Scrollbar>& type);

  float value() const { return Clamp(value_); }
  // Fires onValueChanged only when the clamped position changes.
  void SetValue(float value);
  void SetValueWithoutNotify(float value) {
    value_ = Clamp(value);
    ShowValue();
  }

  void OnPointerDown(const PointerEventData& data) override;
  void OnDrag(const PointerEventData& data) override;

 protected:
  void OnCreate() override { ShowValue(); }
  void OnLateUpdate() override { ShowValue(); }

 private:
  static float Clamp(float value);
  void ShowValue();

  float value_ = 0;
  float grabbedValue_ = 0;
};

}  // namespace engine::ui
