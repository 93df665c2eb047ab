#pragma once

#include <map>
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflection.h"
#include "engine/render/Camera.h"
#include "engine/render/Frustum.h"
#include "engine/render/Graphics.h"
#include "engine/render/Texture.h"

// Turns a flat surface into a mirror: each time a camera is about to draw it, a hidden
// companion camera sees the scene mirrored in the surface's plane (clipped at it, so nothing
// below the surface shows) into a square texture, which the surface's "_ReflectionTex"
// materials sample in screen space.
//
// Weak phones turn it off through the stored graphics level: below minGraphicLevel the
// surface draws plainly, without the second view of the scene.
class Reflection : public engine::Component, public engine::RenderListener {
 public:
  enum class ReflectionQuality : int { Low = 0, Medium = 1, High = 2 };

  ReflectionQuality reflectionQuality = ReflectionQuality::Low;
  bool m_DisablePixelLights = true;
  int m_TextureSize = 256;
  float m_ClipPlaneOffset = 0.02f;
  int m_ReflectLayers = -1;
  std::map<const engine::Camera*, engine::Ref<engine::Camera>> m_ReflectionCameras;
  std::shared_ptr<engine::RenderTexture> m_ReflectionTexture;
  int m_OldReflectionTextureSize = 0;
  // The stored "GraphicLevel" this surface needs to reflect; with none stored it reflects.
  int minGraphicLevel = 1;
  // How far past the surface, seen from the viewer's mirror image, the mirror still shows
  // scenery; beyond it only the sky shows in the water.
  float reflectionDistance = 120;

  static bool s_InsideRendering;
  // The stored graphics level, read by every mirror.
  static constexpr const char* kGraphicLevelKey = "GraphicLevel";
  // Water surfaces sit on this layer, which their own companion cameras never see.
  static constexpr int kWaterLayer = 4;

  // The stored graphics level allows reflections.
  bool ReflectionsWanted() const;
  void CreateMirrorObjects(engine::Camera& currentCamera, engine::Camera*& reflectionCamera);
  static void UpdateCameraModes(const engine::Camera& src, engine::Camera* dest);
  static void CalculateReflectionMatrix(engine::Mat4& reflectionMat, const engine::Vec4& plane);
  // What can show in the surface for an eye at `eye`: the volume seen from the eye's mirror
  // image through the surface's outline, above the plane and within reflectionDistance. The
  // companion camera draws nothing outside it.
  engine::Frustum MirrorVolume(const engine::Vec3& eye, const engine::Vec4& plane) const;
  engine::Vec4 CameraSpacePlane(const engine::Camera& cam, const engine::Vec3& pos, const engine::Vec3& normal,
                                float sideSign) const;
  static float sgn(float a) { return a > 0 ? 1.0f : a < 0 ? -1.0f : 0.0f; }

  void OnWillRenderObject(engine::Camera& camera) override;

  static void Describe(engine::TypeBuilder<Reflection>& type);

 protected:
  void OnCreate() override;
  void OnDisable() override;

 private:
  // Hands the texture (or, when reflections are off, nothing and no strength) to the
  // surface's materials.
  void ShareTexture(bool reflecting);

  int id_ = 0;
  // The designer's strength of each material, given back when reflections come on again.
  std::map<const void*, float> strengths_;
};
