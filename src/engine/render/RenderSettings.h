#pragma once

#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Reflection.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"

namespace engine {

enum class FogMode { Linear, Exponential, ExponentialSquared };

// The look of a whole scene: ambient light, fog, the sky and the sun. One per scene (the
// first found is used); without one the defaults below apply.
class RenderSettings : public Component {
 public:
  Color ambientLight{0.38f, 0.40f, 0.45f, 1};
  bool fog = false;
  Color fogColor{0.62f, 0.70f, 0.78f, 1};
  FogMode fogMode = FogMode::Linear;
  float fogDensity = 0.01f;        // exponential modes
  float fogStartDistance = 30;     // linear mode: metres from the camera
  float fogEndDistance = 300;
  // Drawn behind cameras that clear to the skybox and have no Skybox of their own; none
  // draws the engine's default sky gradient.
  std::shared_ptr<const Material> skybox;
  // The light that lights and shadows the scene; none takes the first directional light.
  Ref<Light> sun;
  // How far from the camera shadows are drawn, in metres.
  float shadowDistance = 80;

  static void Describe(TypeBuilder<RenderSettings>& type);

  // How much of a colour survives fog at this distance (1: none of the fog colour).
  float FogFactor(float distance) const;
};

}  // namespace engine
