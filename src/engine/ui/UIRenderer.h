#pragma once

#include <memory>
#include <vector>

#include "engine/render/GpuResources.h"
#include "engine/render/Graphics.h"

struct ImDrawData;

namespace engine {
class Texture;
}

namespace engine::ui {

// Draws the UI over the cameras' pictures: one frame of the drawing context per rendered
// frame, holding the scene's canvases and 3D texts and, when shown, the developer overlay;
// then its draw lists with one small GL program (GL 3.3 core or GLES 3.0).
class UIRenderer : public Graphics::Overlay {
 public:
  explicit UIRenderer(bool gles);
  ~UIRenderer() override;
  UIRenderer(const UIRenderer&) = delete;
  UIRenderer& operator=(const UIRenderer&) = delete;

  static std::unique_ptr<Graphics::Overlay> Make(bool gles) { return std::make_unique<UIRenderer>(gles); }
  // The frame's draw lists without drawing them (the renderer and tests use this).
  static ImDrawData* BuildFrame(Scene& scene, int width, int height, std::vector<std::shared_ptr<const Texture>>& textures);
  // The same, telling only how many vertices the frame holds.
  static int BuildFrameVertices(Scene& scene, int width, int height, std::vector<std::shared_ptr<const Texture>>& textures);

  void Draw(Scene& scene, int width, int height, GpuResources& gpu) override;
  bool ready() const { return program_ != 0; }

 private:
  void Upload(const ImDrawData& data, int width, int height, GpuResources& gpu);

  GLuint program_ = 0;
  GLint projectionAt_ = -1, textureAt_ = -1, alphaOnlyAt_ = -1;
  GLuint vertexArray_ = 0, vertexBuffer_ = 0, indexBuffer_ = 0;
  GLuint atlas_ = 0;
  std::vector<std::shared_ptr<const Texture>> textures_;
};

}  // namespace engine::ui
