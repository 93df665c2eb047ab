/*
 * Derives the canvas's scale from a screen size, and from that scale the canvas's extent in its
 * own units.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Reflection.h"

namespace engine::ui {

void Canvas::Describe(TypeBuilder<Canvas>& type) {
  type.Field("referenceResolution", &Canvas::referenceResolution)
      .Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
      .Field("sortOrder", &Canvas::sortOrder);
}

float Canvas::ScaleFactor(float screenWidth, float screenHeight) const {
  // A degenerate reference or screen would give a zero or infinite scale; one unit a pixel then.
  if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screenWidth <= 0 || screenHeight <= 0) return 1;
  const float match = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
  // For a 2560 by 720 screen and a 1280 by 720 reference the logs are 1 and 0; match 0.5 gives
  // 2^0.5, about 1.41, and a canvas of roughly 1810 by 509 units.
  const float logWidth = std::log2(screenWidth / referenceResolution.x);
  const float logHeight = std::log2(screenHeight / referenceResolution.y);
  return std::exp2(logWidth + (logHeight - logWidth) * match);
}

Vec2 Canvas::SizeInUnits(float screenWidth, float screenHeight) const {
  const float scale = ScaleFactor(screenWidth, screenHeight);
  return {screenWidth / scale, screenHeight / scale};
}

}  // namespace engine::ui
