/*
 * Keeps the renderer's settings and frame counters as static state, bounds incoming quality values
 * and passes cameras to the backend when one is set.
 */
#include "engine/render/Graphics.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace engine {
namespace {
bool drawsNothingAtAll = false;
}  // namespace

bool Graphics::drawsNothing() { return drawsNothingAtAll; }
void Graphics::SetDrawsNothing(bool nothing) { drawsNothingAtAll = nothing; }

void Graphics::SetQuality(const QualitySettings& settings) {
  QualitySettings q = settings;
  // Clamping first keeps the rounding up within 4096: 1000 becomes 1024 and 3000 becomes 4096.
  q.shadowMapSize = static_cast<int>(std::bit_ceil(static_cast<unsigned>(std::clamp(q.shadowMapSize, 256, 4096))));
  // std::clamp would let NaN through, so a non-finite share counts as the full 1.
  q.shadowDistance = std::isfinite(q.shadowDistance) ? std::clamp(q.shadowDistance, 0.0f, 1.0f) : 1.0f;
  q.sceneryDensity = std::isfinite(q.sceneryDensity) ? std::clamp(q.sceneryDensity, 0.0f, 1.0f) : 1.0f;
  quality_ = q;
}

void Graphics::RenderCamera(Camera& camera) {
  if (backend_) backend_->RenderCamera(camera);
}

void Graphics::EndFrame() {
  lastFrame_ = inProgress_;
  inProgress_ = {};
}

}  // namespace engine
