/*
 * Checks that key codes can be written in level data by name and that names and codes map back to
 * each other. The loading tests write a small scene file, load it through LevelData and look at
 * the fields of a registered test component.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/LevelData.h"
#include "engine/core/LevelDataError.h"
#include "engine/core/Reflection.h"
#include "engine/input/KeyCode.h"
#include "support/EngineTest.h"
#include "support/TempDir.h"

namespace engine {
namespace {

class KeyHolder : public Component {
 public:
  KeyCode nitroKey = KeyCode::LeftShift;
  KeyCode respawnKey = KeyCode::Return;
  // The strings given here are the field names that the level data uses.
  static void Describe(TypeBuilder<KeyHolder>& type) {
    type.Field("nitroKey", &KeyHolder::nitroKey);
    type.Field("respawnKey", &KeyHolder::respawnKey);
  }
};

class KeyCodeTest : public testing_support::EngineTest {
 protected:
  // The type has to be registered before Load, because the scene file refers to it by this name.
  KeyCodeTest() { Registry::Global().Add<KeyHolder>("TestKeyHolder"); }

  void Load(const std::string& fields) {
    const auto file = folder / "Keys.json";
    // The temporary stream closes at the end of this statement, so the file is complete before
    // LoadScene opens it.
    std::ofstream(file) << R"({"objects": [{"name": "Keys", "components": [{"type": "TestKeyHolder", )" << fields
                        << "}]}]}";
    LevelData::LoadScene(scene(), file);
  }

  testing_support::TempDir folder;
};

TEST_F(KeyCodeTest, KeysReadFromLevelDataByName) {
  Load(R"("nitroKey": "V", "respawnKey": "JoystickButton19")");
  auto* holder = scene().Find("Keys")->GetComponent<KeyHolder>();
  ASSERT_NE(holder, nullptr);
  EXPECT_EQ(holder->nitroKey, KeyCode::V);
  EXPECT_EQ(holder->respawnKey, KeyCode::JoystickButton19);
}

TEST_F(KeyCodeTest, AnUnknownKeyNameIsALoadError) {
  EXPECT_THROW(Load(R"("nitroKey": "Shift")"), LevelDataError);
}

TEST_F(KeyCodeTest, NamesAndCodesRoundTrip) {
  // This also requires one name per code: a second name for the same key would come back as the
  // first and fail.
  for (const auto& [name, key] : KeyCodeNames()) EXPECT_EQ(KeyCodeName(key), name);
  EXPECT_EQ(KeyCodeName(KeyCode::LeftShift), "LeftShift");
  EXPECT_EQ(KeyCodeName(GamepadButtonKey(GamepadButton::Start)), "JoystickButton6");
  EXPECT_EQ(KeyCodeName(MouseButtonKey(2)), "Mouse2");
}

}  // namespace
}  // namespace engine
