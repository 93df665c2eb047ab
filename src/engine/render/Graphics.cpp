#include "engine/render/Graphics.h"

namespace engine {

void Graphics::RenderCamera(Camera& camera) {
  if (backend_) backend_->RenderCamera(camera);
}

void Graphics::EndFrame() {
  lastFrame_ = inProgress_;
  inProgress_ = {};
}

}  // namespace engine
