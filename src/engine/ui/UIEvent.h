#pragma once

#include <string>
#include <vector>

#include "engine/core/Reflection.h"
#include "engine/core/Ref.h"

namespace engine::ui {

// What a call passes to its method: nothing, a fixed value, or the element's own new value
// (a slider's float, a toggle's bool, a drop-down's index, a text field's text).
enum class EventArgument { None, Int, Float, Bool, String, Dynamic };

// One method a UI element calls by name when it fires, wired in level data:
//   {"target": "Canvas/Menu", "component": "MainMenu", "method": "SelectLevel",
//    "argument": "Int", "intValue": 3}
// The component "SceneObject" stands for the target object itself, whose one method is
// SetActive with a Bool: {"target": "Canvas/Settings", "component": "SceneObject",
// "method": "SetActive", "argument": "Bool", "boolValue": true}.
struct EventCall {
  Ref<SceneObject> target;
  std::string component;  // registered type name of the target's component
  std::string method;
  EventArgument argument = EventArgument::None;
  int intValue = 0;
  float floatValue = 0;
  bool boolValue = false;
  std::string stringValue;

  static void Describe(TypeBuilder<EventCall>& type);
};

// The calls an element makes when it fires, in order. In level data, a list of calls.
struct UIEvent {
  std::vector<EventCall> calls;

  // Makes every call; a missing target, component or method logs an error and the next
  // call still runs. `ownValue` is what dynamic calls pass.
  void Invoke(const MethodArgument& ownValue = {}) const;
};

}  // namespace engine::ui

namespace engine {

template <>
struct FieldCodec<ui::UIEvent> {
  static constexpr const char* kName = "event";
  static void Read(ui::UIEvent& out, const Json& v, LoadContext& c) {
    FieldCodec<std::vector<ui::EventCall>>::Read(out.calls, v, c);
  }
  static Json Write(const ui::UIEvent& v) { return FieldCodec<std::vector<ui::EventCall>>::Write(v.calls); }
};

}  // namespace engine
