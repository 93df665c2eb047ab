/*
 * Registers the fields of scene text for level data; unlike Text, it has an outline switch but no
 * shadow or effect distance.
 */
#include "engine/ui/TextMesh.h"

#include "engine/core/Reflection.h"

namespace engine::ui {

void TextMesh::Describe(TypeBuilder<TextMesh>& type) {
  type.Field("text", &TextMesh::text)
      .Field("color", &TextMesh::color)
      .Field("lineHeight", &TextMesh::lineHeight)
      .Field("anchor", &TextMesh::anchor)
      .Field("bold", &TextMesh::bold)
      .Field("outline", &TextMesh::outline)
      .Field("effectColor", &TextMesh::effectColor);
}

}  // namespace engine::ui
