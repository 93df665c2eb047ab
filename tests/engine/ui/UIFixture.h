#pragma once

#include <string>

#include "engine/render/Screen.h"
#include "engine/ui/UI.h"
#include "support/EngineTest.h"

namespace engine::ui_test {

// A canvas at the reference resolution on a 1280 x 720 screen, an event system reading a
// scripted pointer source, and helpers to place elements in canvas units.
class UIFixture : public testing_support::EngineTest {
 protected:
  UIFixture() {
    Screen::SetSize(1280, 720);
    ui::EventSystem::SetPointerSource(&pointers);
    Create("EventSystem")->AddComponent<ui::EventSystem>();
    canvasObject = Create("Canvas");
    canvas = canvasObject->AddComponent<ui::Canvas>();
  }
  ~UIFixture() override {
    ui::EventSystem::SetPointerSource(nullptr);
    Screen::SetSize(Screen::kHeadlessWidth, Screen::kHeadlessHeight);
  }

  // An element with its lower-left corner at (x, y) of its parent, w x h units, pinned to
  // the parent's lower-left corner.
  SceneObject* Element(const std::string& name, float x, float y, float w, float h, SceneObject* parent = nullptr) {
    SceneObject* object = Create(name, parent ? parent : canvasObject);
    auto* rect = object->AddComponent<ui::RectTransform>();
    rect->anchorMin = rect->anchorMax = rect->pivot = {0, 0};
    rect->anchoredPosition = {x, y};
    rect->sizeDelta = {w, h};
    return object;
  }
  SceneObject* Panel(const std::string& name, float x, float y, float w, float h, SceneObject* parent = nullptr) {
    SceneObject* object = Element(name, x, y, w, h, parent);
    object->AddComponent<ui::Image>();
    return object;
  }

  ui::ScriptedPointerSource pointers;
  SceneObject* canvasObject = nullptr;
  ui::Canvas* canvas = nullptr;
};

}  // namespace engine::ui_test
