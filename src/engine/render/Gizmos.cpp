/*
 * Collects world-space lines in one shared list while enabled and turns single lines into pixel
 * positions on request. The box and sphere calls are built from DrawLine, so the list holds plain
 * lines only. OnScreen does not touch the list; it clips in camera space, before the perspective
 * divide could mirror an end that lies behind the camera.
 */
#include "engine/render/Gizmos.h"

#include <cmath>

#include "engine/render/Camera.h"

namespace engine {

void Gizmos::SetEnabled(bool enabled) {
  enabled_ = enabled;
  if (!enabled) lines_.clear();
}

void Gizmos::DrawLine(const Vec3& from, const Vec3& to, const Color& color) {
  if (enabled_) lines_.push_back({from, to, color});
}

void Gizmos::DrawWireCube(const Vec3& center, const Vec3& size, const Color& color) {
  if (!enabled_) return;
  const Vec3 h = size * 0.5f;
  auto corner = [&](int i) {
    return center + Vec3((i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z);
  };
  // Corners differing in exactly one bit share an edge.
  for (int i = 0; i < 8; ++i) {
    // Going only from a clear bit to a set one gives each edge once: 8 corners times 3 bits,
    // halved, is 12 lines.
    for (int bit : {1, 2, 4}) {
      if (!(i & bit)) DrawLine(corner(i), corner(i | bit), color);
    }
  }
}

void Gizmos::DrawWireSphere(const Vec3& center, float radius, const Color& color) {
  if (!enabled_) return;
  constexpr int kSegments = 24;
  constexpr float kStep = 6.2831853f / kSegments;
  for (int axis = 0; axis < 3; ++axis) {
    auto point = [&](int k) {
      const float c = radius * std::cos(k * kStep), s = radius * std::sin(k * kStep);
      if (axis == 0) return center + Vec3(0, c, s);
      if (axis == 1) return center + Vec3(c, 0, s);
      return center + Vec3(c, s, 0);
    };
    for (int k = 0; k < kSegments; ++k) DrawLine(point(k), point(k + 1), color);
  }
}

std::optional<std::pair<Vec2, Vec2>> Gizmos::OnScreen(const Camera& camera, const Line& line) {
  // Camera space looks down -z: a point is in front of the near plane when -z >= near.
  const Mat4 view = camera.worldToCameraMatrix();
  Vec3 a = Vec3(view * Vec4(line.from, 1.0f));
  Vec3 b = Vec3(view * Vec4(line.to, 1.0f));
  const float nearZ = -camera.nearClipPlane;
  const bool aBehind = a.z > nearZ, bBehind = b.z > nearZ;
  if (aBehind && bBehind) return std::nullopt;
  if (aBehind || bBehind) {
    // With a at z -1, b at z 1 and near 0.3, the factor is 0.7 / 2 = 0.35, which puts the cut at z
    // -0.3.
    const Vec3 cut = a + (b - a) * ((nearZ - a.z) / (b.z - a.z));
    (aBehind ? a : b) = cut;
  }
  // WorldToScreenPoint takes world points, so the clipped ends go back first.
  const Mat4 toWorld = camera.cameraToWorldMatrix();
  const Vec3 sa = camera.WorldToScreenPoint(Vec3(toWorld * Vec4(a, 1.0f)));
  const Vec3 sb = camera.WorldToScreenPoint(Vec3(toWorld * Vec4(b, 1.0f)));
  return std::pair{Vec2(sa), Vec2(sb)};
}

}  // namespace engine
