/*
 * Describes an image's fields to the type system, keeps its fill amount in range and gives it a
 * private material when code wants to change one.
 */
#include "engine/ui/Image.h"

#include <algorithm>

#include "engine/core/Reflection.h"

namespace engine::ui {

void Image::Describe(TypeBuilder<Image>& type) {
  type.Field("color", &Image::color)
      .Field("sprite", &Image::sprite, AssetFile{})
      .Field("imageType", &Image::imageType)
      .Field("border", &Image::border)
      .Field("fillMethod", &Image::fillMethod)
      .Field("fillOrigin", &Image::fillOrigin)
      .Field("fillClockwise", &Image::fillClockwise)
      .Field("raycastTarget", &Image::raycastTarget)
      .Field("fillAmount", &Image::fillAmount_)
      .Field("material", &Image::material);
  type.Method("SetFillAmount", &Image::SetFillAmount);
}

// The "fillAmount" field is bound straight to the member, bypassing SetFillAmount, so reading
// clamps too: 1.4 reads as 1.
float Image::fillAmount() const { return std::clamp(fillAmount_, 0.0f, 1.0f); }

void Image::SetFillAmount(float amount) { fillAmount_ = std::clamp(amount, 0.0f, 1.0f); }

Material* Image::materialInstance() {
  if (!material) return nullptr;
  // After the first call both pointers are equal and the same copy is returned; assigning another
  // material leads to a new copy. The shared original is never changed.
  if (ownMaterial_ != material) {
    ownMaterial_ = std::make_shared<Material>(*material);
    material = ownMaterial_;
  }
  return ownMaterial_.get();
}

}  // namespace engine::ui
