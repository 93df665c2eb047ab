#pragma once

#include <memory>

#include "engine/core/SceneSystem.h"

namespace engine {

class Scene;

// Draws its scene to the window at the end of every frame while a window runner is drawing
// (SceneRenderer::ForScreen); headless it does nothing.
class RenderSystem : public SceneSystem {
 public:
  explicit RenderSystem(Scene& scene) : scene_(scene) {}
  void EndFrame() override;

  static std::unique_ptr<SceneSystem> Make(Scene& scene) { return std::make_unique<RenderSystem>(scene); }

 private:
  Scene& scene_;
};

}  // namespace engine
