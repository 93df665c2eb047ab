#pragma once

#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/Material.h"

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
  // An effect the UI draws over the picture, by its shader: "UI/Shine" sweeps a soft band of
  // light across it at "_TimeController" (0 its left edge, 1 its right edge), "_Width" of its
  // width wide (0: no band), in "_Color". None: the picture alone.
  std::shared_ptr<const Material> material;

  static void Describe(TypeBuilder<Image>& type);

  // 0..1, however it was written.
  float fillAmount() const;
  void SetFillAmount(float amount);
  // This image's own copy of its material, made on first use, for code that drives its
  // properties; nullptr when the image has none.
  Material* materialInstance();

 private:
  float fillAmount_ = 1;
  std::shared_ptr<Material> ownMaterial_;
};

}  // namespace engine::ui
