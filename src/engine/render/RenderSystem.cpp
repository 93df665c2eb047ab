#include "engine/render/RenderSystem.h"

#include "engine/render/SceneRenderer.h"
#include "engine/render/Screen.h"

namespace engine {

void RenderSystem::EndFrame() {
  if (SceneRenderer* renderer = SceneRenderer::ForScreen()) renderer->RenderFrame(scene_, 0, Screen::width(), Screen::height());
}

}  // namespace engine
