#pragma once

#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/ui/RectTransform.h"

struct ImDrawList;

namespace engine {
class Scene;
class Texture;
}  // namespace engine

namespace engine::ui {

class InputField;

// Puts a scene's UI into a draw list, in screen pixels: every canvas in drawing order
// (images with their fills, texts, control looks, the caret of the field being edited,
// open drop-down lists on top), and the scene's 3D texts under them. Sprite textures used
// are added to `textures`, which must outlive the draw list's use; their texture ids are
// the Texture pointers.
class CanvasDrawer {
 public:
  // The byte offset in a field's text nearest to a screen point, as its text component
  // draws it (one line); 0 without a text component.
  static int CaretIndexAt(const InputField& field, Vec2 screenPoint, float width, float height);

  static void DrawScene(const Scene& scene, float width, float height, ImDrawList& list,
                        std::vector<std::shared_ptr<const Texture>>& textures);
};

}  // namespace engine::ui
