/*
 * Draws a scene into a framebuffer of its own and hands the pixels back as an Image. Creation goes
 * from context to renderer to render target and stops at the first failure, with the reason in
 * `error`; only a complete object is set as the Graphics backend. Rendering then draws through
 * that renderer, reads the pixels back and flips them. Teardown runs the other way round, since
 * the framebuffer can only be freed while its context exists.
 */
#include "engine/render/OffscreenRenderer.h"

#include <algorithm>

#include "engine/render/GlApi.h"
#include "engine/render/GpuResources.h"
#include "engine/render/SceneRenderer.h"

namespace engine {

using gl::f;

std::unique_ptr<OffscreenRenderer> OffscreenRenderer::Create(int width, int height, std::string& error) {
  return Create(width, height, Options{}, error);
}

std::unique_ptr<OffscreenRenderer> OffscreenRenderer::Create(int width, int height, const Options& options,
                                                             std::string& error) {
  // At the upper limit one RGBA copy takes 8192 * 8192 * 4 = 268,435,456 bytes, and Render holds
  // two such buffers at once.
  if (width < 1 || height < 1 || width > 8192 || height > 8192) {
    error = "the picture must be 1..8192 pixels a side";
    return nullptr;
  }
  std::unique_ptr<OffscreenRenderer> self(new OffscreenRenderer());
  self->context_ = GlContext::CreateOffscreen(options.flavour, options.path, error);
  // An early return destroys a half-built object, which is why the destructor tests renderer_ and
  // framebuffer_ before using them.
  if (!self->context_) return nullptr;
  self->renderer_ = std::make_unique<SceneRenderer>(self->context_->gles());
  if (!self->renderer_->ready()) {
    error = self->renderer_->problem();
    return nullptr;
  }
  GpuResources::Target target = GpuResources::MakeTarget(width, height, 24);
  self->framebuffer_ = target.framebuffer;
  self->color_ = target.color;
  self->depth_ = target.depth;
  self->width_ = width;
  self->height_ = height;
  if (f.CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    error = "no framebuffer of " + std::to_string(width) + "x" + std::to_string(height);
    return nullptr;
  }
  Graphics::SetBackend(self->renderer_.get());
  return self;
}

OffscreenRenderer::~OffscreenRenderer() {
  // Graphics was given a raw pointer, so it is cleared before the renderer behind it is destroyed.
  if (renderer_ && Graphics::available()) Graphics::SetBackend(nullptr);
  if (framebuffer_) {
    GpuResources::Target target{framebuffer_, color_, depth_, width_, height_};
    GpuResources::FreeTarget(target);
  }
  renderer_.reset();
  context_.reset();
}

const std::string& OffscreenRenderer::description() const { return context_->description(); }
bool OffscreenRenderer::gles() const { return context_->gles(); }

Image OffscreenRenderer::Render(Scene& scene) {
  renderer_->RenderFrame(scene, framebuffer_, width_, height_);
  stats_ = Graphics::lastFrame();
  f.BindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  f.ReadBuffer(GL_COLOR_ATTACHMENT0);
  f.PixelStorei(GL_PACK_ALIGNMENT, 1);
  const size_t row = static_cast<size_t>(width_) * 4;
  std::vector<std::uint8_t> bottomUp(row * static_cast<size_t>(height_));
  f.ReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
  // GL reads from the bottom row; pictures start at the top. The screen is opaque.
  std::vector<std::uint8_t> topDown(bottomUp.size());
  for (int y = 0; y < height_; ++y) {
    // In a picture 4 rows high, y = 0 takes GL's row 3 and y = 3 takes row 0.
    std::copy_n(bottomUp.begin() + static_cast<std::ptrdiff_t>(row * static_cast<size_t>(height_ - 1 - y)), row,
                topDown.begin() + static_cast<std::ptrdiff_t>(row * static_cast<size_t>(y)));
  }
  for (size_t k = 3; k < topDown.size(); k += 4) topDown[k] = 255;
  return Image(width_, height_, std::move(topDown));
}

}  // namespace engine
