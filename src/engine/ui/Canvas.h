#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {
template <class T>
class TypeBuilder;
}

namespace engine::ui {

// The root of a UI tree. Its elements are laid out in referenceResolution units and the
// whole is scaled to the screen; canvases draw in sortOrder, higher on top.
class Canvas : public Component {
 public:
  Vec2 referenceResolution{1280, 720};
  int sortOrder = 0;

  static void Describe(TypeBuilder<Canvas>& type);
};

}  // namespace engine::ui
