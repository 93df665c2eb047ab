/*
 * Gives the tests a component that writes down each call it receives, and a helper that builds an
 * event call to it. Describe publishes the methods under the names that events use, and Register
 * and DynamicCall must agree on the type name "UIProbe". Tests compare the recorded strings
 * exactly, so the way a number is written matters.
 */
#pragma once

#include <string>
#include <vector>

#include "engine/core/Reflection.h"
#include "engine/ui/UIEvent.h"

namespace engine::ui_test {

// Records every call the UI makes on it, as "Method value", in order.
class UIProbe : public Component {
 public:
  std::vector<std::string> calls;

  static void Describe(TypeBuilder<UIProbe>& type) {
    type.Method("Ping", &UIProbe::Ping)
        .Method("TakeInt", &UIProbe::TakeInt)
        .Method("TakeFloat", &UIProbe::TakeFloat)
        .Method("TakeBool", &UIProbe::TakeBool)
        .Method("TakeString", &UIProbe::TakeString);
  }
  static void Register() { Registry::Global().Add<UIProbe>("UIProbe"); }

  void Ping() { calls.push_back("Ping"); }
  void TakeInt(int value) { calls.push_back("TakeInt " + std::to_string(value)); }
  void TakeFloat(float value) { calls.push_back("TakeFloat " + Short(value)); }
  void TakeBool(bool value) { calls.push_back(std::string("TakeBool ") + (value ? "true" : "false")); }
  void TakeString(const std::string& value) { calls.push_back("TakeString " + value); }

 private:
  // std::to_string writes six decimals, so "0.500000" becomes "0.5" and "10.000000" becomes "10."
  // and then "10". The point stops the trimming before it can reach the zero of the 10.
  static std::string Short(float value) {
    std::string text = std::to_string(value);
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.') text.pop_back();
    return text;
  }
};

// A call of the probe's method with the element's own value.
inline ui::EventCall DynamicCall(SceneObject* target, std::string method) {
  ui::EventCall call;
  call.target = target;
  call.component = "UIProbe";
  call.method = std::move(method);
  call.argument = ui::EventArgument::Dynamic;
  return call;
}

}  // namespace engine::ui_test
