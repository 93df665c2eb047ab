#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {
template <class T>
class TypeBuilder;
}

namespace engine::ui {

// A rectangle in canvas units: x, y its lower-left corner, y growing upwards.
struct Rect {
  float x = 0;
  float y = 0;
  float width = 0;
  float height = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

// Places a UI element in its parent's rectangle. The anchors are fractions of the parent
// (equal anchors pin a point, different ones stretch with the parent); sizeDelta is the
// size beyond the anchor span; anchoredPosition moves the pivot from its anchor point.
class RectTransform : public Component {
 public:
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 sizeDelta{100, 100};
  Vec2 anchoredPosition{0, 0};

  static void Describe(TypeBuilder<RectTransform>& type);

  // This element's rectangle inside a parent rectangle.
  Rect RectIn(const Rect& parent) const;
};

}  // namespace engine::ui
