#pragma once

#include <functional>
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

  // Called once a frame has been drawn, before the scene load it asked for (if any) runs: a
  // window shows the frame there, so what the frame put up (a loading card) is on screen while
  // the next scene loads, not the frame before it.
  static inline std::function<void()> afterDrawing;

 private:
  Scene& scene_;
};

}  // namespace engine
