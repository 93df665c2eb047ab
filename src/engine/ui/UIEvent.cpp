/*
 * Runs the calls wired to a UI element's event. For each one, Invoke resolves the target, builds
 * the argument with ArgumentOf, and then either sets the object's active state or finds the
 * component by type name and calls its method by name.
 */
#include "engine/ui/UIEvent.h"

#include "engine/core/Log.h"

namespace engine::ui {
namespace {

MethodArgument ArgumentOf(const EventCall& call, const MethodArgument& ownValue) {
  MethodArgument argument;
  switch (call.argument) {
    case EventArgument::None: break;
    case EventArgument::Int:
      argument.kind = ArgumentKind::Int;
      argument.intValue = call.intValue;
      break;
    case EventArgument::Float:
      argument.kind = ArgumentKind::Float;
      argument.floatValue = call.floatValue;
      break;
    case EventArgument::Bool:
      argument.kind = ArgumentKind::Bool;
      argument.boolValue = call.boolValue;
      break;
    case EventArgument::String:
      argument.kind = ArgumentKind::String;
      argument.stringValue = call.stringValue;
      break;
    // Passes on what the element handed to Invoke, such as a slider's float; the call's own fixed
    // values are ignored.
    case EventArgument::Dynamic: argument = ownValue; break;
  }
  return argument;
}

}  // namespace

void EventCall::Describe(TypeBuilder<EventCall>& type) {
  type.Field("target", &EventCall::target)
      .Field("component", &EventCall::component)
      .Field("method", &EventCall::method)
      .Field("argument", &EventCall::argument)
      .Field("intValue", &EventCall::intValue)
      .Field("floatValue", &EventCall::floatValue)
      .Field("boolValue", &EventCall::boolValue)
      .Field("stringValue", &EventCall::stringValue);
}

void UIEvent::Invoke(const MethodArgument& ownValue) const {
  // A called method may rewire this very event; the calls made are the ones wired now.
  const std::vector<EventCall> wired = calls;
  for (const EventCall& call : wired) {
    const std::string what = call.component + "." + call.method;
    // Resolved at each turn of the loop, since an earlier call in the list may have destroyed this
    // target.
    SceneObject* target = call.target.get();
    if (!target || target->IsDestroyed()) {
      Log::Error("UI event call " + what + ": the target object is missing");
      continue;
    }
    // The object itself shows or hides: a button that opens a panel needs no script for it.
    if (call.component == "SceneObject") {
      const MethodArgument argument = ArgumentOf(call, ownValue);
      // The kind is tested on the built argument, so a Dynamic call works too when the element's
      // own value is a bool: a toggle switched on shows the target and switched off hides it,
      // while a slider's float ends in the error below.
      if (call.method == "SetActive" && argument.kind == ArgumentKind::Bool) {
        target->SetActive(argument.boolValue);
      } else {
        Log::Error("UI event call " + what + ": an object only takes SetActive with a Bool");
      }
      continue;
    }
    Component* component = target->GetComponent(call.component);
    if (!component) {
      Log::Error("UI event call " + what + ": '" + target->Path() + "' has no " + call.component);
      continue;
    }
    CallMethod(*component, call.method, ArgumentOf(call, ownValue));
  }
}

}  // namespace engine::ui
