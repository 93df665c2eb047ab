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
//
// The scale blends the width ratio and the height ratio in log space:
//   scale = (screenW / refW)^(1 - match) * (screenH / refH)^match
// so match 0 keeps the reference width on screen, 1 the reference height, and 0.5 splits
// the difference evenly for screens wider (19.5:9) or narrower (4:3) than the reference.
// The canvas then spans screen / scale units, and anchored elements follow its edges.
class Canvas : public Component {
 public:
  Vec2 referenceResolution{1280, 720};
  float matchWidthOrHeight = 0.5f;
  int sortOrder = 0;

  static void Describe(TypeBuilder<Canvas>& type);

  // Screen pixels per canvas unit on a screen of this size.
  float ScaleFactor(float screenWidth, float screenHeight) const;
  // The canvas's extent in its own units on a screen of this size.
  Vec2 SizeInUnits(float screenWidth, float screenHeight) const;
};

}  // namespace engine::ui
