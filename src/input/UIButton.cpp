/*
 * Turns finger presses into a held flag and, frame by frame, into a value that ramps between 0 and
 * 1. The pointer events keep the list of fingers, and OnUpdate reads just the flag they leave.
 */
#include "input/UIButton.h"

#include <algorithm>

#include "engine/core/Time.h"

void UIButton::OnPointerDown(const engine::ui::PointerEventData& data) {
  if (std::find(fingers_.begin(), fingers_.end(), data.pointerId) == fingers_.end()) fingers_.push_back(data.pointerId);
  buttonPressed = true;
}

void UIButton::OnPointerUp(const engine::ui::PointerEventData& data) {
  std::erase(fingers_, data.pointerId);
  buttonPressed = !fingers_.empty();
}

void UIButton::OnUpdate() {
  const float step = engine::Time::deltaTime() * inputSensitivity;
  // At the default sensitivity of 1.5 a full rise or fall takes 1 / 1.5, about 0.67 seconds.
  inputValue = std::clamp(inputValue + (buttonPressed ? step : -step), 0.0f, 1.0f);
}

void UIButton::OnDisable() {
  // A hidden button never hears its fingers lift; it must not come back held.
  fingers_.clear();
  buttonPressed = false;
}

void UIButton::Describe(engine::TypeBuilder<UIButton>& type) {
  type.Field("buttonAction", &UIButton::buttonAction)
      .Field("inputValue", &UIButton::inputValue)
      .Field("inputSensitivity", &UIButton::inputSensitivity)
      .Field("buttonPressed", &UIButton::buttonPressed);
}
