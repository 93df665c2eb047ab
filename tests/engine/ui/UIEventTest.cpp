/*
 * Fires UI events read from level data or built by hand, and checks which methods run, in what
 * order and with what argument. Load writes JSON to a temporary file and loads it into the
 * fixture's scene, after which the tests find objects by path and read the UIProbe's call list.
 * The two kinds of failure differ: bad data stops the load with a LevelDataError, while a call
 * that cannot be made when the event fires logs an error and lets the next one run.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "UIProbe.h"
#include "engine/core/LevelData.h"
#include "engine/core/LevelDataError.h"
#include "engine/ui/UI.h"
#include "support/EngineTest.h"
#include "support/TempDir.h"

namespace engine::ui_test {
namespace {

using Calls = std::vector<std::string>;

class UIEventTest : public testing_support::EngineTest {
 protected:
  // The JSON names UIProbe as a component type, so it is registered before a test can call Load.
  UIEventTest() { UIProbe::Register(); }

  void Load(const std::string& json) {
    const auto file = folder / "Menu.json";
    // The unnamed stream closes at the end of this statement, so the file is complete before
    // LoadScene opens it. The name Menu.json also appears in the error texts expected below.
    std::ofstream(file) << json;
    LevelData::LoadScene(scene(), file);
  }

  testing_support::TempDir folder;
};

// Targets are paths from the scene's root. A call's argument kind picks the value field that is
// passed, such as intValue for Int; Ping names no kind and gets no value. The slider calls
// TakeFloat twice, once with its own value and once with a fixed 0.5, so the two kinds can be told
// apart.
const char* kMenu = R"({"objects": [
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Menu", "components": [{"type": "UIProbe"}]},
    {"name": "Play", "components": [
      {"type": "RectTransform", "anchorMin": [0.5, 0], "sizeDelta": [160, 40]},
      {"type": "Text", "text": "PLAY", "alignment": "MiddleCenter", "bold": true},
      {"type": "Button", "onClick": [
        {"target": "Canvas/Menu", "component": "UIProbe", "method": "TakeInt", "argument": "Int", "intValue": 3},
        {"target": "Canvas/Menu", "component": "UIProbe", "method": "TakeString", "argument": "String",
         "stringValue": "Level 2"},
        {"target": "Canvas/Menu", "component": "UIProbe", "method": "Ping"}]}]},
    {"name": "Laps", "components": [
      {"type": "Slider", "minValue": 1, "maxValue": 9, "wholeNumbers": true, "value": 3, "onValueChanged": [
        {"target": "Canvas/Menu", "component": "UIProbe", "method": "TakeFloat", "argument": "Dynamic"},
        {"target": "Canvas/Menu", "component": "UIProbe", "method": "TakeFloat", "argument": "Float",
         "floatValue": 0.5}]}]}]}]})";

TEST_F(UIEventTest, ButtonsWiredInLevelDataCallTheirTargetsInOrder) {
  Load(kMenu);
  auto* probe = scene().FindPath("Canvas/Menu")->GetComponent<UIProbe>();
  auto* play = scene().FindPath("Canvas/Play")->GetComponent<ui::Button>();
  ASSERT_NE(probe, nullptr);
  ASSERT_NE(play, nullptr);
  // The alignment is a name in the JSON and has to arrive as the enum value.
  EXPECT_EQ(scene().FindPath("Canvas/Play")->GetComponent<ui::Text>()->alignment, ui::TextAnchor::MiddleCenter);

  play->Click();
  EXPECT_EQ(probe->calls, (Calls{"TakeInt 3", "TakeString Level 2", "Ping"}));

  // A button that cannot be operated does nothing.
  probe->calls.clear();
  // Three separate reasons to ignore a click: not interactable, an inactive object, a disabled
  // component. Each of the first two is undone before the next, so no reason hides behind another.
  play->interactable = false;
  play->Click();
  play->interactable = true;
  play->object().SetActive(false);
  play->Click();
  play->object().SetActive(true);
  play->SetEnabled(false);
  play->Click();
  EXPECT_EQ(probe->calls, Calls{});
}

TEST_F(UIEventTest, DynamicCallsGetTheElementsOwnValue) {
  Load(kMenu);
  auto* probe = scene().FindPath("Canvas/Menu")->GetComponent<UIProbe>();
  auto* laps = scene().FindPath("Canvas/Laps")->GetComponent<ui::Slider>();
  EXPECT_FLOAT_EQ(laps->value(), 3);
  // The slider holds whole numbers, so 6.7 becomes 7 and the dynamic call passes 7, while the
  // fixed call passes its 0.5 whatever the slider says. The list has no other entry, so loading
  // the value 3 fired nothing.
  laps->SetValue(6.7f);
  EXPECT_EQ(probe->calls, (Calls{"TakeFloat 7", "TakeFloat 0.5"}));
}

TEST_F(UIEventTest, ABrokenCallLogsAnErrorAndTheNextOneStillRuns) {
  SceneObject* menu = Create("Menu");
  auto* probe = menu->AddComponent<UIProbe>();
  SceneObject* gone = Create("Gone");
  gone->AddComponent<UIProbe>();

  ui::UIEvent event;
  auto call = [](SceneObject* target, std::string component, std::string method, ui::EventArgument argument) {
    ui::EventCall c;
    c.target = target;
    c.component = std::move(component);
    c.method = std::move(method);
    c.argument = argument;
    // Given to every call, but passed on only where the argument kind is Int.
    c.intValue = 5;
    return c;
  };
  // The first five each fail in their own way: destroyed target, null target, component not on the
  // object, unknown method, wrong argument kind. The sound call comes last, so it is reached only
  // if none of the failures ends the loop.
  event.calls = {
      call(gone, "UIProbe", "Ping", ui::EventArgument::None),
      call(nullptr, "UIProbe", "Ping", ui::EventArgument::None),
      call(menu, "MainMenu", "Play", ui::EventArgument::None),
      call(menu, "UIProbe", "Jump", ui::EventArgument::None),
      call(menu, "UIProbe", "TakeString", ui::EventArgument::Int),
      call(menu, "UIProbe", "TakeInt", ui::EventArgument::Int),
  };
  // Destroyed after the calls were built, so the event still refers to an object that has gone by
  // the time it fires.
  scene().Destroy(gone);
  RunFrames(1);
  event.Invoke();

  EXPECT_EQ(probe->calls, (Calls{"TakeInt 5"}));
  // Two, because the destroyed target and the null one give the same message.
  EXPECT_EQ(log.Count(LogLevel::Error, "UI event call UIProbe.Ping: the target object is missing"), 2);
  EXPECT_EQ(log.Count(LogLevel::Error, "UI event call MainMenu.Play: 'Menu' has no MainMenu"), 1);
  EXPECT_EQ(log.Count(LogLevel::Error, "No method 'Jump' on UIProbe of 'Menu'"), 1);
  EXPECT_EQ(log.Count(LogLevel::Error, "Method 'TakeString' of UIProbe takes another kind of argument"), 1);
}

TEST_F(UIEventTest, ACallOnTheObjectItselfShowsOrHidesIt) {
  SceneObject* panel = Create("Panel");
  panel->SetActive(false);
  ui::UIEvent event;
  ui::EventCall show;
  show.target = panel;
  // This name stands for the target object itself instead of one of its components. The panel is
  // inactive at this point, and the call must reach it all the same.
  show.component = "SceneObject";
  show.method = "SetActive";
  show.argument = ui::EventArgument::Bool;
  show.boolValue = true;
  event.calls = {show};
  event.Invoke();
  EXPECT_TRUE(panel->activeSelf());

  // The vector holds a copy, so changing show here would have no effect on the event.
  event.calls[0].boolValue = false;
  event.Invoke();
  EXPECT_FALSE(panel->activeSelf());

  // First a wrong method, then the right method with the wrong argument kind. Both must be refused
  // with an error and leave the panel as it is.
  event.calls[0].method = "Destroy";
  event.Invoke();
  event.calls[0].method = "SetActive";
  event.calls[0].argument = ui::EventArgument::Int;
  event.Invoke();
  EXPECT_FALSE(panel->activeSelf());
  EXPECT_EQ(log.Count(LogLevel::Error, "UI event call SceneObject.Destroy: an object only takes SetActive with a Bool"), 1);
  EXPECT_EQ(log.Count(LogLevel::Error, "UI event call SceneObject.SetActive: an object only takes SetActive with a Bool"), 1);
}

TEST_F(UIEventTest, BadEventDataStopsTheLoadNamingTheField) {
  struct Case {
    const char* call;
    const char* error;
  };
  // Each message leads from the file to the object's path, then to the field with its index in the
  // list, then to the cause. The misspelt key "methd" is the third case itself: an unknown field
  // is an error, not something to skip.
  const Case cases[] = {
      {R"({"target": "Canvas/Nowhere", "component": "UIProbe", "method": "Ping"})",
       "Menu.json: object 'Canvas/Play': field 'onClick[0].target': no object at path 'Canvas/Nowhere'"},
      {R"({"target": "Canvas", "component": "UIProbe", "method": "Ping", "argument": "Double"})",
       "Menu.json: object 'Canvas/Play': field 'onClick[0].argument': 'Double' is not a EventArgument (one of None, "
       "Int, Float, Bool, String, Dynamic)"},
      {R"({"target": "Canvas", "component": "UIProbe", "methd": "Ping"})",
       "Menu.json: object 'Canvas/Play': field 'onClick[0].methd': unknown field"},
  };
  for (const Case& c : cases) {
    const std::string json = std::string(R"({"objects": [{"name": "Canvas", "children": [{"name": "Play", "components": [)") +
                             R"({"type": "Button", "onClick": [)" + c.call + "]}]}]}]}";
    try {
      Load(json);
      // Without this, a load that accepts the bad data would let the case pass.
      ADD_FAILURE() << "loaded: " << c.call;
    } catch (const LevelDataError& e) {
      EXPECT_EQ(std::string(e.what()), c.error);
    }
  }
}

}  // namespace
}  // namespace engine::ui_test
