/*
 * Draws the scene a second time, mirrored in the surface's plane, whenever a camera is about to
 * draw the surface, and hands the picture to the surface's materials. OnWillRenderObject runs the
 * whole sequence: it finds or makes the companion camera and texture, copies the viewer's
 * settings, sets the mirrored view, clipping and culling volume, renders, then shares the texture.
 * Each viewing camera gets its own companion, while all of them draw into the surface's one
 * texture. Global render state (shadows, inverted culling, the rendering flag) is changed for the
 * mirror pass and has to be put back before returning.
 */
#include "effects/Reflection.h"

#include <array>

#include "effects/GraphicsQuality.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Skybox.h"

// Shared by all mirrors, so that a mirror drawn inside another mirror's pass does not start a pass
// of its own.
bool Reflection::s_InsideRendering = false;

namespace {

// Gives each surface a different number, which keeps the names of its texture and companion
// cameras apart from those of other surfaces.
int nextReflectionId = 1;

// Edge of the square texture in pixels. Low and any value outside the enum end at 256.
int EdgeFor(Reflection::ReflectionQuality quality) {
  switch (quality) {
    case Reflection::ReflectionQuality::Medium: return 512;
    case Reflection::ReflectionQuality::High: return 1024;
    case Reflection::ReflectionQuality::Low: break;
  }
  return 256;
}

}  // namespace

void Reflection::OnCreate() { id_ = nextReflectionId++; }

// With the default minGraphicLevel of 1, level 0 draws plainly and levels 1 and 2 reflect.
bool Reflection::ReflectionsWanted() const { return GraphicsQuality::StoredLevel() >= minGraphicLevel; }

void Reflection::OnWillRenderObject(engine::Camera& camera) {
  engine::MeshRenderer* renderer = GetComponent<engine::MeshRenderer>();
  if (!enabled() || !renderer || !renderer->enabled() || !renderer->sharedMaterial()) return;
  if (!ReflectionsWanted()) {
    // Takes the last picture off the materials too, so a level lowered during play leaves no
    // frozen reflection behind.
    ShareTexture(false);
    return;
  }
  // The companion's Render below can reach this method again through another reflecting surface;
  // without this return the passes would nest.
  if (s_InsideRendering) return;
  s_InsideRendering = true;

  engine::Camera* mirror = nullptr;
  CreateMirrorObjects(camera, mirror);

  const engine::Vec3 pos = transform().position();
  const engine::Vec3 normal = transform().up();
  // Remembered so that the end of the method restores what was set before, rather than simply
  // switching shadows on.
  const bool shadows = engine::Graphics::shadowsAllowed();
  if (m_DisablePixelLights) engine::Graphics::SetShadowsAllowed(false);

  // Has to come before the clear flags and background are set below, because it copies the
  // viewer's over them.
  UpdateCameraModes(camera, mirror);
  // Plane as normal and distance, raised by the clip offset. A level surface at height 2 with
  // offset 0.02 gives d = -2.02, the plane y = 2.02.
  const float d = -glm::dot(normal, pos) - m_ClipPlaneOffset;
  engine::Mat4 reflection(0.0f);
  CalculateReflectionMatrix(reflection, engine::Vec4(normal, d));
  // A world point is mirrored first and then seen through the viewer's own view. CameraSpacePlane
  // reads this matrix in the next step, so it must be set by then.
  mirror->SetWorldToCameraMatrix(camera.worldToCameraMatrix() * reflection);
  // The oblique projection moves the near plane onto the surface, which cuts away whatever lies
  // beneath it.
  mirror->SetProjectionMatrix(camera.CalculateObliqueMatrix(CameraSpacePlane(*mirror, pos, normal, 1.0f)));
  // Clears bit 4 of the mask; with the default -1 every other layer stays visible.
  mirror->cullingMask = m_ReflectLayers & ~(1 << kWaterLayer);
  mirror->targetTexture = m_ReflectionTexture;
  // Only what shows through the surface is drawn, and not the sky: the water's shader paints
  // it wherever the picture stays empty, so the companion clears to nothing.
  mirror->SetCullingVolume(MirrorVolume(camera.viewPosition(), engine::Vec4(normal, d)));
  mirror->clearFlags = engine::CameraClearFlags::SolidColor;
  mirror->backgroundColor = engine::Color{0, 0, 0, 0};

  // The mirrored view sees every triangle wound the other way round.
  engine::Graphics::SetInvertCulling(true);
  engine::Transform& at = mirror->transform();
  const engine::Vec3 eye = camera.transform().position();
  at.SetPosition(engine::Vec3(reflection * engine::Vec4(eye, 1.0f)));
  const engine::Vec3 euler = camera.transform().eulerAngles();
  at.SetEulerAngles({0, euler.y, euler.z});
  mirror->Render();
  at.SetPosition(eye);
  // Must follow the render at once, or the viewer's own pass would go on drawing with the culling
  // turned round.
  engine::Graphics::SetInvertCulling(false);

  ShareTexture(true);
  if (m_DisablePixelLights) engine::Graphics::SetShadowsAllowed(shadows);
  s_InsideRendering = false;
}

// Touches only materials that have a "_ReflectionTex" property; others on the same renderer keep
// their values.
void Reflection::ShareTexture(bool reflecting) {
  engine::MeshRenderer* renderer = GetComponent<engine::MeshRenderer>();
  if (!renderer) return;
  for (engine::Material* material : renderer->InstanceMaterials()) {
    if (!material || !material->HasProperty("_ReflectionTex")) continue;
    // try_emplace stores the strength only the first time a material is met. If 0.5 was set to 0
    // while reflections were off, the later read gives 0 but the kept 0.5 is what goes back.
    auto [kept, fresh] = strengths_.try_emplace(material, material->GetFloat("_ReflectionStrength"));
    material->SetTexture("_ReflectionTex", reflecting ? m_ReflectionTexture : nullptr);
    material->SetFloat("_ReflectionStrength", reflecting ? kept->second : 0.0f);
  }
}

// Makes what is lacking and returns the companion for this viewer through the reference parameter.
// The size follows reflectionQuality on each call, so a change of quality during play replaces the
// texture at the next draw.
void Reflection::CreateMirrorObjects(engine::Camera& currentCamera, engine::Camera*& reflectionCamera) {
  m_TextureSize = EdgeFor(reflectionQuality);
  if (!m_ReflectionTexture || m_OldReflectionTextureSize != m_TextureSize) {
    m_ReflectionTexture = std::make_shared<engine::RenderTexture>(m_TextureSize, m_TextureSize, 16,
                                                                  "__MirrorReflection" + std::to_string(id_));
    m_OldReflectionTextureSize = m_TextureSize;
  }

  // An entry whose camera reference has become empty counts as missing and is overwritten below
  // with a new companion.
  auto found = m_ReflectionCameras.find(&currentCamera);
  if (found != m_ReflectionCameras.end() && found->second) {
    reflectionCamera = found->second.get();
    return;
  }
  const std::string name = "Mirror Refl Camera id" + std::to_string(id_) + " for " +
                           std::to_string(m_ReflectionCameras.size() + 1);
  engine::SceneObject* holder = scene().CreateObject(name);
  auto* camera = holder->AddComponent<engine::Camera>();
  holder->AddComponent<engine::Skybox>();
  camera->SetEnabled(false);  // it draws only when this surface asks
  holder->transform().SetPositionAndRotation(transform().position(), transform().rotation());
  m_ReflectionCameras[&currentCamera] = camera;
  reflectionCamera = camera;
}

// Runs before each mirror pass, so changes to the viewer's field of view, aspect or clip distances
// reach the companion. A viewer without a sky material switches the companion's skybox off, so no
// earlier sky lingers.
void Reflection::UpdateCameraModes(const engine::Camera& src, engine::Camera* dest) {
  if (!dest) return;
  dest->clearFlags = src.clearFlags;
  dest->backgroundColor = src.backgroundColor;
  if (src.clearFlags == engine::CameraClearFlags::Skybox) {
    const engine::Skybox* sky = src.object().GetComponent<engine::Skybox>();
    engine::Skybox* mirrorSky = dest->object().GetComponent<engine::Skybox>();
    if (mirrorSky) {
      if (sky && sky->material) {
        mirrorSky->SetEnabled(true);
        mirrorSky->material = sky->material;
      } else {
        mirrorSky->SetEnabled(false);
      }
    }
  }
  dest->farClipPlane = src.farClipPlane;
  dest->nearClipPlane = src.nearClipPlane;
  dest->orthographic = src.orthographic;
  dest->fieldOfView = src.fieldOfView;
  dest->SetAspect(src.aspect());
  dest->orthographicSize = src.orthographicSize;
}

// Builds the matrix that moves a point p to p - 2(n·p + d)n, which is a true mirror only if the
// normal has length 1. For the plane y = 2.02, m[1][1] is -1 and m[3][1] is 4.04, so a point at
// height 5 lands at -0.96, equally far below the plane.
void Reflection::CalculateReflectionMatrix(engine::Mat4& m, const engine::Vec4& plane) {
  const float a = plane.x, b = plane.y, c = plane.z, d = plane.w;
  // glm is column-major: m[column][row].
  m[0][0] = 1 - 2 * a * a;
  m[1][0] = -2 * a * b;
  m[2][0] = -2 * a * c;
  m[3][0] = -2 * d * a;
  m[0][1] = -2 * b * a;
  m[1][1] = 1 - 2 * b * b;
  m[2][1] = -2 * b * c;
  m[3][1] = -2 * d * b;
  m[0][2] = -2 * c * a;
  m[1][2] = -2 * c * b;
  m[2][2] = 1 - 2 * c * c;
  m[3][2] = -2 * d * c;
  m[0][3] = 0;
  m[1][3] = 0;
  m[2][3] = 0;
  m[3][3] = 1;
}

engine::Frustum Reflection::MirrorVolume(const engine::Vec3& eye, const engine::Vec4& plane) const {
  const engine::Vec3 normal(plane);
  // The eye mirrored in the plane, by the same formula as CalculateReflectionMatrix.
  const engine::Vec3 image = eye - 2.0f * (glm::dot(normal, eye) + plane.w) * normal;
  // The outline: the corners of the surface's mesh box in its own plane.
  engine::Bounds local{engine::Vec3(0), engine::Vec3(0)};
  if (const engine::MeshRenderer* renderer = GetComponent<engine::MeshRenderer>()) {
    if (const auto mesh = renderer->sharedMesh()) local = mesh->bounds();
  }
  const engine::Mat4 toWorld = transform().localToWorldMatrix();
  const engine::Vec3 lo = local.center - local.extents, hi = local.center + local.extents;
  const float y = local.center.y;
  const engine::Vec3 corners[4] = {
      engine::Vec3(toWorld * engine::Vec4(lo.x, y, lo.z, 1)), engine::Vec3(toWorld * engine::Vec4(hi.x, y, lo.z, 1)),
      engine::Vec3(toWorld * engine::Vec4(hi.x, y, hi.z, 1)), engine::Vec3(toWorld * engine::Vec4(lo.x, y, hi.z, 1))};
  const engine::Vec3 centre = (corners[0] + corners[1] + corners[2] + corners[3]) * 0.25f;

  std::array<engine::Vec4, 6> planes;
  for (int k = 0; k < 4; ++k) {
    // A side through the mirror image and one edge of the outline, facing in.
    engine::Vec3 side = glm::cross(corners[k] - image, corners[(k + 1) % 4] - image);
    // The order of the corners, or a mirrored scale, can turn the cross product outward; the
    // outline's centre is inside, so it settles the sign.
    if (glm::dot(side, centre - image) < 0) side = -side;
    planes[static_cast<size_t>(k)] = engine::Vec4(side, -glm::dot(side, image));
  }
  planes[4] = plane;  // nothing below the surface
  const engine::Vec3 ahead = glm::normalize(centre - image);
  const engine::Vec3 farthest = centre + ahead * reflectionDistance;
  // Faces back towards the image, so points nearer than `farthest` lie on its positive side, like
  // those inside the other planes.
  planes[5] = engine::Vec4(-ahead, glm::dot(ahead, farthest));
  return engine::Frustum(planes);
}

// Brings the raised surface plane into the camera's space. A sideSign of 1 keeps the side the
// normal points to, -1 the other.
engine::Vec4 Reflection::CameraSpacePlane(const engine::Camera& cam, const engine::Vec3& pos,
                                          const engine::Vec3& normal, float sideSign) const {
  const engine::Vec3 offsetPos = pos + normal * m_ClipPlaneOffset;
  const engine::Mat4 m = cam.worldToCameraMatrix();
  const engine::Vec3 cpos = engine::Vec3(m * engine::Vec4(offsetPos, 1.0f));
  // The 0 in w leaves the matrix's translation out, since a direction has no position.
  const engine::Vec3 cnormal = glm::normalize(engine::Vec3(m * engine::Vec4(normal, 0.0f))) * sideSign;
  return {cnormal, -glm::dot(cpos, cnormal)};
}

// The companions are objects of the scene, not children of this component's data, so clearing the
// map alone would leave them there. After enabling, the next draw makes texture and cameras again.
void Reflection::OnDisable() {
  m_ReflectionTexture.reset();
  m_OldReflectionTextureSize = 0;
  for (auto& [viewer, mirror] : m_ReflectionCameras) {
    if (mirror) scene().Destroy(&mirror->object());
  }
  m_ReflectionCameras.clear();
}

void Reflection::Describe(engine::TypeBuilder<Reflection>& type) {
  type.Field("reflectionQuality", &Reflection::reflectionQuality);
  type.Field("m_DisablePixelLights", &Reflection::m_DisablePixelLights);
  type.Field("m_TextureSize", &Reflection::m_TextureSize);
  type.Field("m_ClipPlaneOffset", &Reflection::m_ClipPlaneOffset);
  type.Field("m_ReflectLayers", &Reflection::m_ReflectLayers);
  type.Field("minGraphicLevel", &Reflection::minGraphicLevel);
  type.Field("reflectionDistance", &Reflection::reflectionDistance);
}
