/*
 * Turns anchors, pivot and offsets into a concrete rectangle inside a given parent, and registers
 * those fields for level data.
 */
#include "engine/ui/RectTransform.h"

#include "engine/core/Reflection.h"

namespace engine::ui {

void RectTransform::Describe(TypeBuilder<RectTransform>& type) {
  type.Field("anchorMin", &RectTransform::anchorMin)
      .Field("anchorMax", &RectTransform::anchorMax)
      .Field("pivot", &RectTransform::pivot)
      .Field("sizeDelta", &RectTransform::sizeDelta)
      .Field("anchoredPosition", &RectTransform::anchoredPosition);
}

Rect RectTransform::RectIn(const Rect& parent) const {
  const Vec2 origin{parent.x, parent.y};
  const Vec2 extent{parent.width, parent.height};
  const Vec2 spanMin = origin + extent * anchorMin;
  const Vec2 spanMax = origin + extent * anchorMax;
  const Vec2 size = spanMax - spanMin + sizeDelta;
  // With a parent 200 wide at x 0, anchors 0 and 1, pivot 0.5, sizeDelta -20 and no
  // anchoredPosition, the width is 180, the pivot lands at 100 and the corner at 10.
  const Vec2 pivotAt = spanMin + (spanMax - spanMin) * pivot + anchoredPosition;
  const Vec2 corner = pivotAt - size * pivot;
  return {corner.x, corner.y, size.x, size.y};
}

}  // namespace engine::ui
