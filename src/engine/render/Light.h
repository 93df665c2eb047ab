#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Reflection.h"

namespace engine {

enum class LightType { Directional, Point, Spot };
enum class LightShadows { None, Hard, Soft };

// A light. The renderer draws with one sun: RenderSettings' sun, else the first enabled
// directional light; it shines along its object's forward (+z).
class Light : public Component {
 public:
  LightType lightType = LightType::Directional;
  Color color = Color::White();
  float intensity = 1;
  LightShadows shadows = LightShadows::None;
  float shadowStrength = 1;  // 0: shadows leave full light, 1: only ambient light
  float shadowBias = 0.05f;  // metres along the light, against self-shadowing

  static void Describe(TypeBuilder<Light>& type);
};

}  // namespace engine
