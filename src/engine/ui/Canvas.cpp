#include "engine/ui/Canvas.h"

#include "engine/core/Reflection.h"

namespace engine::ui {

void Canvas::Describe(TypeBuilder<Canvas>& type) {
  type.Field("referenceResolution", &Canvas::referenceResolution).Field("sortOrder", &Canvas::sortOrder);
}

}  // namespace engine::ui
