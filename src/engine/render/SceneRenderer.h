#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/GlApi.h"
#include "engine/render/GpuResources.h"
#include "engine/render/Graphics.h"
#include "engine/render/ShaderPrograms.h"

namespace engine {

class Camera;
class Light;
class Material;
class Mesh;
class MeshRenderer;
class RenderSettings;
class RenderTexture;
class Scene;

// Draws scenes with the current GL context: cameras in depth order, each culled to its view
// and layers, the sun's shadow map, the sky, opaque batches sorted by program, material and
// mesh (identical ones drawn as one instanced call), then transparent ones back to front.
class SceneRenderer : public Graphics::Backend {
 public:
  // The shadow map's edge until the quality settings ask for another.
  static constexpr int kShadowMapSize = 2048;

  explicit SceneRenderer(bool gles);
  ~SceneRenderer() override;
  SceneRenderer(const SceneRenderer&) = delete;
  SceneRenderer& operator=(const SceneRenderer&) = delete;

  // False when a program would not compile; problem() says why.
  bool ready() const { return ready_; }
  const std::string& problem() const { return problem_; }

  // Every enabled camera of the scene, by depth; cameras without a target texture draw into
  // `screen` (0: the window), `width` x `height` pixels. Ends the frame's statistics.
  void RenderFrame(Scene& scene, GLuint screen, int width, int height);
  void RenderCamera(Camera& camera) override;

  // The renderer whose frames go to the window (the RenderSystem draws with it), or nullptr.
  static SceneRenderer* ForScreen() { return forScreen_; }
  static void SetForScreen(SceneRenderer* renderer) { forScreen_ = renderer; }

 private:
  enum Uniform {
    kViewProjection, kShadowMatrix, kShadowNormalOffset, kMainTexST, kColor, kMainTex, kEmissionColor, kGlossiness,
    kReflectionTex, kReflectionStrength, kCameraPosition, kViewport, kSunDirection, kSunColor, kAmbient, kShadowMap,
    kShadow, kReceiveShadows, kFogColor, kFog, kInverseViewProjection, kSkyColor, kHorizonColor, kGroundColor,
    kSunSize, kCloudColor, kCloudCover, kUniformCount
  };
  struct Program {
    GLuint id = 0;
    std::array<GLint, kUniformCount> at{};
    unsigned passApplied = 0;
  };
  struct Item {
    std::shared_ptr<const Mesh> mesh;
    const Material* material = nullptr;
    Mat4 model{1.0f};
    float distance = 0;
    bool receiveShadows = true;
    int queue = 0;
    int program = 0;
    int firstIndex = 0;
    int indexCount = 0;  // 0: the whole mesh
  };
  struct Batch {
    size_t first = 0;  // into the instance matrices
    size_t count = 0;
    const Item* item = nullptr;
    int firstIndex = 0;
    int indexCount = 0;
  };
  struct Pass {
    Mat4 viewProjection{1.0f};
    Vec3 cameraPosition{0};
    Vec4 viewport{0};
    Vec3 sunDirection{0, 1, 0};
    Vec3 sunColor{0};
    Vec3 ambient{0};
    Vec4 fogColor{0};
    Vec4 fog{0};
    Mat4 shadowMatrix{1.0f};
    Vec4 shadow{0};
    float shadowNormalOffset = 0;
    // The camera's sky, which mirrors show too.
    Vec4 skyColor{0}, horizonColor{0}, groundColor{0}, cloudColor{0};
    float sunSize = 0, cloudCover = 0;
  };

  bool Compile(int program, bool gles);
  void Use(int program);
  void SetPassUniforms(Program& program);
  void BindMaterial(const Item& item, const RenderTexture* drawingInto);
  void BindTexture(int unit, GLuint texture);
  void Draw(const Batch& batch, const GpuResources::MeshBuffers& buffers);
  void DrawBatches(std::vector<Item>& items, bool transparent, const RenderTexture* drawingInto);
  void UploadInstances(const std::vector<Item>& items);
  // Sorted items into draw calls; `byLook` also asks for the same material (the shadow pass
  // draws every caster alike).
  static std::vector<Batch> Gather(const std::vector<Item>& items, bool byLook);
  bool DrawShadowMap(Camera& camera, const Light& sun, float shadowDistance, const std::vector<MeshRenderer*>& renderers);
  // Gives the shadow map the edge the quality settings ask for.
  void SizeShadowMap(int size);
  void SetPassSky(const Camera& camera, const RenderSettings* settings);
  void DrawSky();

  bool ready_ = false;
  std::string problem_;
  GpuResources gpu_;
  std::array<Program, ShaderPrograms::kCount> programs_{};
  int currentProgram_ = -1;
  unsigned passSerial_ = 0;
  Pass pass_;
  GLuint emptyVertexArray_ = 0;
  GLuint instanceBuffer_ = 0;
  GLuint white_ = 0, clear_ = 0;
  GLuint shadowMap_ = 0, shadowFramebuffer_ = 0;
  int shadowMapSize_ = 0;  // as allocated
  GLuint screen_ = 0;
  int depth_ = 0;  // cameras being drawn inside one another (a mirror's inside a camera's)
  unsigned long long frames_ = 0;
  std::vector<Mat4> instances_;
  std::unique_ptr<Material> defaultSky_;
  std::unique_ptr<Graphics::Overlay> overlay_;  // last, so it goes first while the context lives

  static inline SceneRenderer* forScreen_ = nullptr;
};

}  // namespace engine
