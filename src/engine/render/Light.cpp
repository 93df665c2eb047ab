/*
 * Registers each field that Light declares with the type builder, under the member's own name.
 */
#include "engine/render/Light.h"

namespace engine {

void Light::Describe(TypeBuilder<Light>& type) {
  type.Field("lightType", &Light::lightType);
  type.Field("color", &Light::color);
  type.Field("intensity", &Light::intensity);
  type.Field("shadows", &Light::shadows);
  type.Field("shadowStrength", &Light::shadowStrength);
  type.Field("shadowBias", &Light::shadowBias);
}

}  // namespace engine
