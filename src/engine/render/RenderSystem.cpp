/*
 * Draws the scene into framebuffer 0 at the Screen's current size, then runs afterDrawing if one
 * is set.
 */
#include "engine/render/RenderSystem.h"

#include "engine/render/SceneRenderer.h"
#include "engine/render/Screen.h"

namespace engine {

void RenderSystem::EndFrame() {
  SceneRenderer* renderer = SceneRenderer::ForScreen();
  if (!renderer) return;
  renderer->RenderFrame(scene_, 0, Screen::width(), Screen::height());
  if (afterDrawing) afterDrawing();
}

}  // namespace engine
