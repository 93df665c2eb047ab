#include <fstream>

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
    const auto file = dir / "Bindings.json";
    std::ofstream(file) << R"({"objects": [{"name": "Input", "components": [{"type": "InputManager")" << fields
                        << "}]}]}";
    engine::LevelData::LoadScene(scene(), file);
  }

  testing_support::TempDir dir;
};

TEST_F(InputManagerTest, ASceneRebindsKeysAndAxesByName) {
  LoadBindings(R"(, "keyboardInput": {"nitroKey": "RightShift", "verticalAxis": "Mouse Y"})");
  ASSERT_TRUE(InputManager::instance);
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

}  // namespace
}  // namespace input_test
