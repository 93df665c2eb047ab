#include "engine/render/Graphics.h"

namespace engine {
namespace {
bool drawsNothingAtAll = false;
}  // namespace

bool Graphics::drawsNothing() { return drawsNothingAtAll; }
void Graphics::SetDrawsNothing(bool nothing) { drawsNothingAtAll = nothing; }

void Graphics::RenderCamera(Camera& camera) {
  if (backend_) backend_->RenderCamera(camera);
}

void Graphics::EndFrame() {
  lastFrame_ = inProgress_;
  inProgress_ = {};
}

}  // namespace engine
