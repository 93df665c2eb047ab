/*
 * Checks the input bindings as level data supplies them: rebound keys and axes reach the car, and
 * the binding record survives a scene change only when its own flag says so. These tests write a
 * one-object scene file and load it, so the record comes from JSON and not from the shared
 * fixture. A last test serializes the default bindings and looks up their axis names in the
 * engine's axis table.
 */
#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "engine/input/Input.h"

#include "engine/core/LevelData.h"
#include "engine/input/ScriptedInput.h"
#include "input/InputTestScene.h"
#include "support/TempDir.h"

namespace input_test {
namespace {

using engine::KeyCode;
using engine::ScriptedInput;

class InputManagerTest : public InputTest {
 protected:
  // A scene file holding one binding record with these extra fields.
  void LoadBindings(const std::string& fields) {
    // The fields text lands directly after the type entry, so it must be empty or start with a
    // comma.
    const auto file = dir / "Bindings.json";
    // The stream is a temporary that closes when this statement ends, so the file is complete
    // before LoadScene reads it.
    std::ofstream(file) << R"({"objects": [{"name": "Input", "components": [{"type": "InputManager")" << fields
                        << "}]}]}";
    engine::LevelData::LoadScene(scene(), file);
  }

  testing_support::TempDir dir;
};

TEST_F(InputManagerTest, ASceneRebindsKeysAndAxesByName) {
  LoadBindings(R"(, "keyboardInput": {"nitroKey": "RightShift", "verticalAxis": "Mouse Y"})");
  ASSERT_TRUE(InputManager::instance);
  // False stops Build from adding a second InputManager beside the loaded one; the fixture's
  // bindings pointer stays null here.
  Build(PlayerControl::InputTypes::Desktop, false);
  RunFrames(1);
  ScriptedInput::PressKey(KeyCode::LeftShift);
  ScriptedInput::PressKey(KeyCode::UpArrow);
  RunFrames(10);
  EXPECT_FALSE(car->usingNitro);
  EXPECT_EQ(car->motorInput, 0) << "the vertical axis is the mouse now";
  ScriptedInput::PressKey(KeyCode::RightShift);
  ScriptedInput::MoveMouse({0, 100});
  RunFrames(1);
  EXPECT_TRUE(car->usingNitro);
  EXPECT_EQ(car->motorInput, 1);
}

TEST_F(InputManagerTest, TheBindingRecordOutlivesASceneLoadOnlyWhenAskedTo) {
  // False has to come first: a record that was kept would still be alive in the following pass.
  for (const bool keep : {false, true}) {
    SCOPED_TRACE(keep);
    engine().NewScene("First");
    LoadBindings(keep ? R"(, "dontDestroyOnLoad": true)" : "");
    InputManager* first = InputManager::instance.get();
    ASSERT_NE(first, nullptr);
    engine().NewScene("Second");
    EXPECT_EQ(InputManager::instance.get(), keep ? first : nullptr);
    EXPECT_EQ(scene().Find("Input") != nullptr, keep);
  }
}

TEST_F(InputManagerTest, EveryAxisAndButtonNameTheDefaultBindingsReadIsInTheEnginesTable) {
  std::vector<std::string> names{"LeftAnalogHorizontal", "LeftAnalogVertical", "Triggers", "RightAnalogHorizontal",
                                 "RightAnalogVertical"};  // what controller detection reads
  // The keyboard's keys are key codes; its axes and every controller field name table entries.
  const engine::Json keyboard = engine::FieldCodec<InputManager::KeyboardInput>::Write({});
  const engine::Json controller = engine::FieldCodec<InputManager::XboxControllerInput>::Write({});
  for (const auto& [field, value] : keyboard.items()) {
    // Key fields hold key names, which are not table entries, so the suffix decides what is
    // collected.
    if (field.ends_with("Axis") || field.ends_with("axis")) names.push_back(value.get<std::string>());
  }
  for (const auto& [field, value] : controller.items()) names.push_back(value.get<std::string>());
  // Guards the loop below: if serialization dropped fields, fewer than 23 names would be checked
  // and the test would still pass.
  ASSERT_EQ(names.size(), 5u + 5u + 13u);
  const auto& table = engine::Input::axes();
  for (const std::string& name : names) {
    EXPECT_TRUE(std::any_of(table.begin(), table.end(), [&](const engine::InputAxis& axis) { return axis.name == name; }))
        << name;
  }
}

}  // namespace
}  // namespace input_test
