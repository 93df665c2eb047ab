#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/ui/RectTransform.h"

namespace engine {
class Scene;
class SceneObject;
}  // namespace engine

namespace engine::ui {

// One text element as a player sees it this frame.
struct ShownText {
  SceneObject* object = nullptr;
  std::string text;
  Rect screen;  // pixels from the bottom-left of the screen
};

// What the UI shows right now, as a player would find it: scripted runs and tests look
// elements up by the words on them, then press them through the pointer path.
class UIQuery {
 public:
  // Every text on screen, in drawing order (topmost last): active, enabled, under an enabled
  // canvas, not empty, not fully transparent, its rectangle at least partly on the screen.
  static std::vector<ShownText> VisibleTexts(const Scene& scene, float screenWidth, float screenHeight);
  // Whether a text reads `wanted`: the whole text, or one of its lines, spaces at the ends aside.
  static bool Reads(std::string_view text, std::string_view wanted);
  // The topmost visible text that reads `wanted`, or nullptr.
  static SceneObject* FindText(const Scene& scene, std::string_view wanted, float screenWidth, float screenHeight);
  // The element's rectangle when it is laid out this frame (active under an enabled canvas)
  // and not empty; nothing when a player cannot see it.
  static std::optional<Rect> VisibleRect(const Scene& scene, const SceneObject& object, float screenWidth,
                                         float screenHeight);
  // The part of the rectangle on the screen, whose centre is where a finger would press it.
  static Rect OnScreen(const Rect& rect, float screenWidth, float screenHeight);
};

}  // namespace engine::ui
