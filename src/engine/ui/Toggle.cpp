/*
 * Holds an on/off state and enables the mark image to match it. A pointer click goes through
 * Click, which requires the toggle to be operable, to SetIsOn, which code can also call directly
 * without that check.
 */
#include "engine/ui/Toggle.h"

namespace engine::ui {

void Toggle::Describe(TypeBuilder<Toggle>& type) {
  DescribeSelectable(type);
  type.Field("graphic", &Toggle::graphic).Field("isOn", &Toggle::isOn_).Field("onValueChanged", &Toggle::onValueChanged);
  type.Method("SetIsOn", &Toggle::SetIsOn).Method("Click", &Toggle::Click);
}

void Toggle::SetIsOn(bool on) {
  if (isOn_ == on) return;
  isOn_ = on;
  // Done before the event fires, so callbacks find the mark already matching.
  ShowState();
  MethodArgument own;
  own.kind = ArgumentKind::Bool;
  own.boolValue = on;
  onValueChanged.Invoke(own);
}

void Toggle::Click() {
  if (Operable()) SetIsOn(!isOn_);
}

void Toggle::OnPointerClick(const PointerEventData&) { Click(); }

void Toggle::ShowState() {
  if (Image* mark = graphic.get()) mark->SetEnabled(isOn_);
}

}  // namespace engine::ui
