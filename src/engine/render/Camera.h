#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Reflection.h"
#include "engine/render/Frustum.h"
#include "engine/render/Ray.h"
#include "engine/render/Texture.h"

namespace engine {

enum class CameraClearFlags { Skybox = 1, SolidColor = 2, Depth = 3, Nothing = 4 };

// A view into the scene: it looks along its object's forward (+z) with its up (+y).
//
// Camera space follows the GL convention (x right, y up, looking down -z), so
// worldToCameraMatrix flips z and projectionMatrix maps the view volume to -1..1. Screen
// points are pixels from the bottom-left corner of the camera's target (the screen, or its
// target texture) with z the distance in front of the camera in world units; viewport points
// are the same in 0..1 of the camera's rect. All of it works without a renderer.
class Camera : public Component {
 public:
  float fieldOfView = 60;  // vertical, degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000;
  // Cameras draw in increasing depth; a later one draws over an earlier one.
  float depth = 0;
  // Which layers it sees: bit n for layer n (-1: all).
  int cullingMask = -1;
  CameraClearFlags clearFlags = CameraClearFlags::Skybox;
  Color backgroundColor{0.19f, 0.30f, 0.47f, 0};
  // The part of the target it draws to, in 0..1: x, y (from the bottom-left), width, height.
  Vec4 rect{0, 0, 1, 1};
  bool orthographic = false;
  float orthographicSize = 5;  // half the view's height in world units
  // Draws into this texture instead of the screen.
  std::shared_ptr<const RenderTexture> targetTexture;

  static void Describe(TypeBuilder<Camera>& type);

  // The first enabled camera tagged "MainCamera" in the active scene, or nullptr.
  static Camera* main();
  // The enabled cameras on active objects of the active scene, in drawing order.
  static std::vector<Camera*> allCameras();
  // The camera being drawn right now (during a renderer's callbacks), or nullptr.
  static Camera* current();
  static void SetCurrent(Camera* camera);

  // Width over height of what it draws to; SetAspect fixes it until ResetAspect.
  float aspect() const;
  void SetAspect(float value) { aspect_ = value; }
  void ResetAspect() { aspect_.reset(); }
  int pixelWidth() const;
  int pixelHeight() const;
  // x, y, width, height in pixels of the target.
  Vec4 pixelRect() const;

  Mat4 projectionMatrix() const;
  void SetProjectionMatrix(const Mat4& matrix) { projection_ = matrix; }
  void ResetProjectionMatrix() { projection_.reset(); }
  Mat4 worldToCameraMatrix() const;
  void SetWorldToCameraMatrix(const Mat4& matrix) { worldToCamera_ = matrix; }
  void ResetWorldToCameraMatrix() { worldToCamera_.reset(); }
  Mat4 cameraToWorldMatrix() const { return glm::inverse(worldToCameraMatrix()); }
  // The camera's world position as its matrices see it.
  Vec3 viewPosition() const { return Vec3(cameraToWorldMatrix()[3]); }

  // A volume a renderer must also meet to be drawn by this camera, on top of its view (a
  // mirror's companion draws only what shows through the mirror's outline).
  const std::optional<Frustum>& cullingVolume() const { return cullingVolume_; }
  void SetCullingVolume(const Frustum& volume) { cullingVolume_ = volume; }
  void ResetCullingVolume() { cullingVolume_.reset(); }

  // The projection with its near plane replaced by `clipPlane` (a plane in camera space,
  // a·x + b·y + c·z + d = 0, facing the side to keep); used for mirrors.
  Mat4 CalculateObliqueMatrix(const Vec4& clipPlane) const;

  Vec3 WorldToScreenPoint(const Vec3& world) const;
  Vec3 WorldToViewportPoint(const Vec3& world) const;
  Vec3 ScreenToWorldPoint(const Vec3& screen) const;
  Vec3 ViewportToWorldPoint(const Vec3& viewport) const;
  // From the near plane through a screen (or viewport) point; z of the point is ignored.
  Ray ScreenPointToRay(const Vec3& screen) const;
  Ray ViewportPointToRay(const Vec3& viewport) const;

  // Draws this camera now into its target, if a renderer runs (nothing headless). Cameras
  // that are disabled draw only this way.
  void Render();

 private:
  Vec3 ViewportToWorldAtDepth(const Vec2& viewport, float distance) const;
  Vec2 ScreenToViewport(const Vec3& screen) const;

  std::optional<float> aspect_;
  std::optional<Mat4> projection_;
  std::optional<Mat4> worldToCamera_;
  std::optional<Frustum> cullingVolume_;
};

}  // namespace engine
