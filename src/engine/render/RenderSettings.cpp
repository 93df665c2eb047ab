/*
 * Lists the scene's look settings for reflection and computes how much of a colour is left after
 * fog at a given distance.
 */
#include "engine/render/RenderSettings.h"

#include <algorithm>
#include <cmath>

namespace engine {

void RenderSettings::Describe(TypeBuilder<RenderSettings>& type) {
  type.Field("ambientLight", &RenderSettings::ambientLight);
  type.Field("fog", &RenderSettings::fog);
  type.Field("fogColor", &RenderSettings::fogColor);
  type.Field("fogMode", &RenderSettings::fogMode);
  type.Field("fogDensity", &RenderSettings::fogDensity);
  type.Field("fogStartDistance", &RenderSettings::fogStartDistance);
  type.Field("fogEndDistance", &RenderSettings::fogEndDistance);
  type.Field("skybox", &RenderSettings::skybox);
  type.Field("sun", &RenderSettings::sun);
  type.Field("shadowDistance", &RenderSettings::shadowDistance);
}

float RenderSettings::FogFactor(float distance) const {
  if (!fog) return 1;
  switch (fogMode) {
    case FogMode::Linear: {
      const float span = fogEndDistance - fogStartDistance;
      // An empty or reversed range becomes a hard step at the end distance, which also avoids
      // dividing by zero.
      if (span <= 0) return distance >= fogEndDistance ? 0.0f : 1.0f;
      // With the default 30 to 300, a distance of 165 gives 135 / 270 = 0.5.
      return std::clamp((fogEndDistance - distance) / span, 0.0f, 1.0f);
    }
    case FogMode::Exponential:
      return std::clamp(std::exp(-fogDensity * distance), 0.0f, 1.0f);
    case FogMode::ExponentialSquared: {
      const float d = fogDensity * distance;
      // At density 0.01 both exponential modes give about 0.37 at 100 metres; at 200 this one is
      // down to 0.02, the plain one to 0.14.
      return std::clamp(std::exp(-d * d), 0.0f, 1.0f);
    }
  }
  return 1;
}

}  // namespace engine
