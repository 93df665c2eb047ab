#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/input/ScriptedInput.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "support/GameTest.h"

namespace menu_test {

// A shipped menu scene, loaded on the test's store and stepped at 60 frames a second, with
// taps on its buttons by object path as a player's would land.
class MenuSceneTest : public testing_support::GameTest {
 protected:
  void Open(const std::string& sceneName, int frames = 2) {
    engine().LoadScene(sceneName);
    RunFrames(frames);
  }

  engine::SceneObject& At(const std::string& path) {
    engine::SceneObject* object = scene().FindPath(path);
    if (!object) ADD_FAILURE() << "no object at " << path << " in " << scene().name();
    return object ? *object : *scene().CreateObject("missing " + path);
  }

  // Taps the button and runs the frame the tap lands in.
  void Tap(const std::string& path) {
    engine::ui::Button* button = At(path).GetComponent<engine::ui::Button>();
    ASSERT_NE(button, nullptr) << path << " is not a button";
    ASSERT_TRUE(button->Operable()) << path << " cannot be tapped now";
    button->Click();
    RunFrames(1);
  }

  // The back button (Escape on the desktop, Back on a phone), pressed and let go.
  void PressBack() {
    engine::ScriptedInput::TapKey(engine::KeyCode::Escape);
    RunFrames(2);
  }

  std::string TextOf(const std::string& path) {
    const engine::ui::Text* text = At(path).GetComponent<engine::ui::Text>();
    return text ? text->text : std::string("(no text)");
  }

  bool Shown(const std::string& path) { return At(path).activeInHierarchy(); }
};

}  // namespace menu_test
