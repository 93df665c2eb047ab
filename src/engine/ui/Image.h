#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {
template <class T>
class TypeBuilder;
}

namespace engine::ui {

enum class ImageType { Simple, Sliced, Filled };
enum class FillMethod { Horizontal, Vertical, Radial360 };

// A picture (or a plain colour) in its object's rectangle. A Filled image shows only
// fillAmount of itself: gauges, progress bars, fades.
class Image : public Component {
 public:
  Color color = Color::White();
  std::string sprite;  // texture name; empty: a plain rectangle of `color`
  ImageType imageType = ImageType::Simple;
  // Sliced: the sprite's edges this many of its pixels wide (left, bottom, right, top) keep
  // their size, one sprite pixel a canvas unit; the middle stretches. Rounded buttons of any size.
  Vec4 border{0, 0, 0, 0};
  FillMethod fillMethod = FillMethod::Horizontal;
  // Where filling starts. Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top.
  // Radial360: 0 bottom, 1 right, 2 top, 3 left.
  int fillOrigin = 0;
  bool fillClockwise = true;  // Radial360 only
  bool raycastTarget = true;  // pointers stop on it

  static void Describe(TypeBuilder<Image>& type);

  // 0..1, however it was written.
  float fillAmount() const;
  void SetFillAmount(float amount);

 private:
  float fillAmount_ = 1;
};

}  // namespace engine::ui
