#pragma once

#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "engine/render/Material.h"

namespace engine {

// On a camera's object: the sky that camera draws when it clears to the skybox, in place of
// the scene's (RenderSettings.skybox).
class Skybox : public Component {
 public:
  std::shared_ptr<const Material> material;

  static void Describe(TypeBuilder<Skybox>& type);
};

}  // namespace engine
