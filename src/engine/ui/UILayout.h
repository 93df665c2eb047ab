#pragma once

#include <vector>

#include "engine/ui/RectTransform.h"

namespace engine {
class Scene;
class SceneObject;
}  // namespace engine

namespace engine::ui {

class Canvas;

// One element of a canvas as it stands on screen this frame.
struct LaidOutElement {
  SceneObject* object = nullptr;
  Canvas* canvas = nullptr;
  Rect screen;      // pixels from the bottom-left of the screen
  float scale = 1;  // screen pixels per canvas unit
};

// Where UI elements are on a screen of a given size. Rectangles nest: an element's
// RectTransform places it in its parent's rectangle, and an object without one takes its
// parent's rectangle whole. Only active objects under enabled canvases are laid out.
class UILayout {
 public:
  // The canvas an object belongs to (its own or its nearest ancestor's), or nullptr.
  static Canvas* CanvasOf(const SceneObject& object);
  // The object's rectangle in screen pixels (bottom-left origin), or an empty rect outside a canvas.
  static Rect ScreenRect(const SceneObject& object, float screenWidth, float screenHeight);
  // Every active element of every enabled canvas, in drawing order: canvases by sortOrder
  // (then hierarchy), each depth-first in hierarchy order. The last drawn is the topmost.
  static std::vector<LaidOutElement> DrawOrder(const Scene& scene, float screenWidth, float screenHeight);
};

}  // namespace engine::ui
