/*
 * Works out, on each call, how a camera maps the world onto its target and back. The matrices are
 * rebuilt from the public fields and the object's transform unless an override was set, so a
 * changed field shows in the next call. World points go through worldToCameraMatrix and
 * projectionMatrix to viewport space, and pixelRect scales them to pixels; the way back turns a
 * viewport point into a ray and follows it to the wanted distance. The searches for cameras read
 * the active scene anew each time.
 */
#include "engine/render/Camera.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Graphics.h"
#include "engine/render/Screen.h"

namespace engine {
namespace {
Camera* currentCamera = nullptr;
}

void Camera::Describe(TypeBuilder<Camera>& type) {
  type.Field("fieldOfView", &Camera::fieldOfView);
  type.Field("nearClipPlane", &Camera::nearClipPlane);
  type.Field("farClipPlane", &Camera::farClipPlane);
  type.Field("depth", &Camera::depth);
  type.Field("cullingMask", &Camera::cullingMask);
  type.Field("clearFlags", &Camera::clearFlags);
  type.Field("backgroundColor", &Camera::backgroundColor);
  type.Field("rect", &Camera::rect);
  type.Field("orthographic", &Camera::orthographic);
  type.Field("orthographicSize", &Camera::orthographicSize);
  type.Field("targetTexture", &Camera::targetTexture);
  type.Method("Render", &Camera::Render);
}

Camera* Camera::main() {
  if (!Engine::Exists()) return nullptr;
  for (Camera* camera : Engine::Current().scene().FindComponents<Camera>()) {
    if (camera->enabled() && camera->object().CompareTag("MainCamera")) return camera;
  }
  return nullptr;
}

std::vector<Camera*> Camera::allCameras() {
  std::vector<Camera*> cameras;
  if (!Engine::Exists()) return cameras;
  for (Camera* camera : Engine::Current().scene().FindComponents<Camera>()) {
    if (camera->enabled()) cameras.push_back(camera);
  }
  // Stable, so cameras of equal depth keep the order in which the scene search found them.
  std::stable_sort(cameras.begin(), cameras.end(), [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
  return cameras;
}

Camera* Camera::current() { return currentCamera; }
void Camera::SetCurrent(Camera* camera) { currentCamera = camera; }

Vec4 Camera::pixelRect() const {
  const float width = static_cast<float>(targetTexture ? targetTexture->width() : Screen::width());
  const float height = static_cast<float>(targetTexture ? targetTexture->height() : Screen::height());
  // The edges are clamped rather than the size: a rect with x -0.5 and width 1 on a target 800
  // wide runs from 0 to 0.5, so it starts at pixel 0 and is 400 wide. The minimum of one pixel
  // below keeps aspect and ScreenToViewport from dividing by zero.
  const float x0 = std::clamp(rect.x, 0.0f, 1.0f), y0 = std::clamp(rect.y, 0.0f, 1.0f);
  const float x1 = std::clamp(rect.x + rect.z, 0.0f, 1.0f), y1 = std::clamp(rect.y + rect.w, 0.0f, 1.0f);
  return {std::round(x0 * width), std::round(y0 * height), std::max(std::round((x1 - x0) * width), 1.0f),
          std::max(std::round((y1 - y0) * height), 1.0f)};
}

int Camera::pixelWidth() const { return static_cast<int>(pixelRect().z); }
int Camera::pixelHeight() const { return static_cast<int>(pixelRect().w); }

float Camera::aspect() const {
  if (aspect_) return *aspect_;
  const Vec4 r = pixelRect();
  return r.z / r.w;
}

Mat4 Camera::projectionMatrix() const {
  if (projection_) return *projection_;
  // Both planes are forced apart so the depth range is not empty: near 0.3 with far 0.1 gives a
  // far plane of 0.3003.
  const float nearPlane = std::max(nearClipPlane, 1e-4f);
  const float farPlane = std::max(farClipPlane, nearPlane * 1.001f);
  if (orthographic) {
    const float h = orthographicSize, w = orthographicSize * aspect();
    return glm::ortho(-w, w, -h, h, nearPlane, farPlane);
  }
  const float fov = glm::radians(std::clamp(fieldOfView, 1e-3f, 179.0f));
  return glm::perspective(fov, aspect(), nearPlane, farPlane);
}

Mat4 Camera::worldToCameraMatrix() const {
  if (worldToCamera_) return *worldToCamera_;
  const Transform& t = transform();
  // Only position and rotation enter, so a scaled object does not scale its camera's view.
  const Mat4 cameraToWorld = glm::translate(Mat4(1.0f), t.position()) * glm::mat4_cast(t.rotation());
  // Our cameras look along +z; GL camera space looks along -z.
  return glm::scale(Mat4(1.0f), Vec3(1, 1, -1)) * glm::inverse(cameraToWorld);
}

Mat4 Camera::CalculateObliqueMatrix(const Vec4& clipPlane) const {
  Mat4 p = projectionMatrix();
  // The far corner of the view volume opposite the plane, carried back to camera space.
  const Vec4 corner = glm::inverse(p) * Vec4(clipPlane.x < 0 ? -1.0f : clipPlane.x > 0 ? 1.0f : 0.0f,
                                             clipPlane.y < 0 ? -1.0f : clipPlane.y > 0 ? 1.0f : 0.0f, 1.0f, 1.0f);
  // The scale sets where the far plane ends up. The corner has clip w 1, so once its product with
  // the plane is brought to 2, the new third row gives 2 - 1 = 1 there: z equals w, and the far
  // plane passes through the corner. The near plane, where z + w = 0, falls on clipPlane whatever
  // the scale.
  const Vec4 scaled = clipPlane * (2.0f / glm::dot(clipPlane, corner));
  // Third row becomes the plane minus the fourth row.
  p[0][2] = scaled.x - p[0][3];
  p[1][2] = scaled.y - p[1][3];
  p[2][2] = scaled.z - p[2][3];
  p[3][2] = scaled.w - p[3][3];
  return p;
}

Vec3 Camera::WorldToViewportPoint(const Vec3& world) const {
  const Vec4 view = worldToCameraMatrix() * Vec4(world, 1.0f);
  const Vec4 clip = projectionMatrix() * view;
  // The sign of w is kept, so a point behind a perspective camera comes out mirrored; the negative
  // z returned tells it apart.
  const float w = std::abs(clip.w) > 1e-12f ? clip.w : 1e-12f;
  return {(clip.x / w) * 0.5f + 0.5f, (clip.y / w) * 0.5f + 0.5f, -view.z};
}

Vec3 Camera::WorldToScreenPoint(const Vec3& world) const {
  const Vec3 v = WorldToViewportPoint(world);
  const Vec4 r = pixelRect();
  return {r.x + v.x * r.z, r.y + v.y * r.w, v.z};
}

Vec2 Camera::ScreenToViewport(const Vec3& screen) const {
  const Vec4 r = pixelRect();
  return {(screen.x - r.x) / r.z, (screen.y - r.y) / r.w};
}

Vec3 Camera::ViewportToWorldAtDepth(const Vec2& viewport, float distance) const {
  const Ray ray = ViewportPointToRay(Vec3(viewport, 0));
  // Along the ray to the plane `distance` in front of the camera.
  const Mat4 view = worldToCameraMatrix();
  // Depth is measured along the view axis, not along the ray: a ray that starts at depth 0.3 and
  // gains 0.5 per unit needs (10 - 0.3) / 0.5 = 19.4 units to reach distance 10.
  const float startDepth = -(view * Vec4(ray.origin, 1.0f)).z;
  const float depthPerUnit = -(view * Vec4(ray.direction, 0.0f)).z;
  if (std::abs(depthPerUnit) < 1e-12f) return ray.origin;
  return ray.GetPoint((distance - startDepth) / depthPerUnit);
}

Vec3 Camera::ViewportToWorldPoint(const Vec3& viewport) const { return ViewportToWorldAtDepth(Vec2(viewport), viewport.z); }

Vec3 Camera::ScreenToWorldPoint(const Vec3& screen) const { return ViewportToWorldAtDepth(ScreenToViewport(screen), screen.z); }

Ray Camera::ViewportPointToRay(const Vec3& viewport) const {
  const Mat4 inverse = glm::inverse(projectionMatrix() * worldToCameraMatrix());
  // Maps 0..1 to -1..1, so 0.75 becomes 0.5. Clip z -1 and 1 are then the near and far planes, and
  // dividing by w undoes the perspective.
  const Vec2 ndc = Vec2(viewport) * 2.0f - 1.0f;
  const Vec4 nearPoint = inverse * Vec4(ndc, -1.0f, 1.0f);
  const Vec4 farPoint = inverse * Vec4(ndc, 1.0f, 1.0f);
  const Vec3 a = Vec3(nearPoint) / nearPoint.w;
  const Vec3 b = Vec3(farPoint) / farPoint.w;
  return {a, glm::normalize(b - a)};
}

Ray Camera::ScreenPointToRay(const Vec3& screen) const { return ViewportPointToRay(Vec3(ScreenToViewport(screen), 0)); }

void Camera::Render() { Graphics::RenderCamera(*this); }

}  // namespace engine
