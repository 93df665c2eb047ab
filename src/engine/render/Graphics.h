#pragma once

#include <memory>

namespace engine {

class Camera;
class GpuResources;
class Scene;

// What one frame cost the renderer (all zero when nothing draws).
struct RenderStats {
  int drawCalls = 0;
  int triangles = 0;
  int cameras = 0;
  int renderersDrawn = 0;   // renderer slots that passed culling, summed over cameras
  int renderersCulled = 0;  // outside a camera's view or culling mask
  int shadowCasters = 0;
};

// A component that wants to know each time a camera is about to draw its object (a mirror
// preparing its reflection). Called before the camera draws anything, with Camera::current()
// set to that camera.
class RenderListener {
 public:
  virtual ~RenderListener() = default;
  virtual void OnWillRenderObject(Camera& camera) = 0;
};

// How much a frame may cost: what the game's graphics setting asks of the renderer. The
// scene's own look (its sun, its shadow distance, its scenery) is the most it gets; these
// take away from it.
struct QualitySettings {
  bool shadows = true;             // the sun casts shadows at all
  int shadowMapSize = 2048;        // texels along the shadow map's edge, a power of two 256..4096
  float shadowDistance = 1;        // share of each scene's shadow distance, 0..1
  bool softShadows = true;         // false: soft shadows are drawn hard (one sample, not nine)
  float sceneryDensity = 1;        // share of scattered scenery shown (MeshScatter), 0..1

  friend bool operator==(const QualitySettings&, const QualitySettings&) = default;
};

// The game's door to the renderer; every call is safe headless, where nothing draws.
class Graphics {
 public:
  // The renderer that draws cameras when one runs (the windowed and screenshot runners).
  class Backend {
   public:
    virtual ~Backend() = default;
    virtual void RenderCamera(Camera& camera) = 0;
  };

  // Draws over the cameras' pictures at the end of each frame (the UI), with the renderer's
  // GL context current. Every renderer makes its own from the factory, so its GL objects
  // live and die with that context.
  // Draws over the cameras' pictures with the scene renderer's own GPU objects, so a picture
  // shows the render textures the cameras drew into this frame.
  class Overlay {
   public:
    virtual ~Overlay() = default;
    virtual void Draw(Scene& scene, int width, int height, GpuResources& gpu) = 0;
  };
  using OverlayFactory = std::unique_ptr<Overlay> (*)(bool gles);
  static void SetOverlayFactory(OverlayFactory factory) { overlayFactory_ = factory; }
  static OverlayFactory overlayFactory() { return overlayFactory_; }

  static bool available() { return backend_ != nullptr; }
  static void SetBackend(Backend* backend) { backend_ = backend; }
  static void RenderCamera(Camera& camera);

  // Said once, before the scene loads, by a run that will never show a frame (the headless
  // race): work done only for the picture, such as merging scenery, uploading tyre marks or
  // fading labels out from under the HUD, is then left undone. Off unless a run says so.
  static bool drawsNothing();
  static void SetDrawsNothing(bool nothing);

  // Mirrored cameras see their triangles wound the other way; they flip this while drawing.
  static bool invertCulling() { return invertCulling_; }
  static void SetInvertCulling(bool invert) { invertCulling_ = invert; }

  // Cameras draw the sun's shadows only while this holds; a mirror's companion camera turns
  // it off to save the shadow pass when it is told to spare the lights.
  static bool shadowsAllowed() { return shadowsAllowed_; }
  static void SetShadowsAllowed(bool allowed) { shadowsAllowed_ = allowed; }

  // The quality the renderer and the scenery keep to; values out of range are brought in.
  static const QualitySettings& quality() { return quality_; }
  static void SetQuality(const QualitySettings& settings);

  // The last whole frame's costs, and the running counts of the frame being drawn.
  static const RenderStats& lastFrame() { return lastFrame_; }
  static RenderStats& frameInProgress() { return inProgress_; }
  static void EndFrame();

 private:
  static inline Backend* backend_ = nullptr;
  static inline OverlayFactory overlayFactory_ = nullptr;
  static inline bool invertCulling_ = false;
  static inline bool shadowsAllowed_ = true;
  static inline QualitySettings quality_{};
  static inline RenderStats lastFrame_{};
  static inline RenderStats inProgress_{};
};

}  // namespace engine
