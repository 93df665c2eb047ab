#pragma once

#include <memory>
#include <string>

#include "engine/render/GlContext.h"
#include "engine/render/Graphics.h"
#include "engine/render/Image.h"

namespace engine {

class GlContext;
class Scene;
class SceneRenderer;

// Renders scenes into pictures with no display at all (screenshots, tests): a GL context
// from SDL's offscreen driver or an EGL pbuffer, and a framebuffer of the picture's size
// standing in for the screen. While it lives, cameras may also draw themselves (Render()).
class OffscreenRenderer {
 public:
  struct Options {
    GlFlavour flavour = GlFlavour::Automatic;
    OffscreenPath path = OffscreenPath::Automatic;
  };

  // Nothing, and the reason, when no context can be made here.
  static std::unique_ptr<OffscreenRenderer> Create(int width, int height, std::string& error);
  static std::unique_ptr<OffscreenRenderer> Create(int width, int height, const Options& options, std::string& error);
  ~OffscreenRenderer();
  OffscreenRenderer(const OffscreenRenderer&) = delete;
  OffscreenRenderer& operator=(const OffscreenRenderer&) = delete;

  // Draws every enabled camera of the scene (as the window would) and reads the picture.
  Image Render(Scene& scene);
  // What the last Render cost.
  const RenderStats& stats() const { return stats_; }
  const std::string& description() const;
  bool gles() const;
  int width() const { return width_; }
  int height() const { return height_; }

 private:
  OffscreenRenderer() = default;

  std::unique_ptr<GlContext> context_;
  std::unique_ptr<SceneRenderer> renderer_;
  unsigned framebuffer_ = 0, color_ = 0, depth_ = 0;
  int width_ = 0, height_ = 0;
  RenderStats stats_;
};

}  // namespace engine
