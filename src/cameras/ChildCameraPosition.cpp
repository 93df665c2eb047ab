/*
 * Registers the placement's view mode with the reflection system.
 */
#include "cameras/ChildCameraPosition.h"

void ChildCameraPosition::Describe(engine::TypeBuilder<ChildCameraPosition>& type) {
  type.Field("mode", &ChildCameraPosition::mode);
}
