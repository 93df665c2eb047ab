/*
 * Turns a matrix or six given planes into normalised inward-facing planes, then tests boxes and
 * points by signed distance, stopping at the first plane that rejects.
 */
#include "engine/render/Frustum.h"

#include <cmath>

namespace engine {

Frustum::Frustum(const Mat4& m) {
  // Matrices are indexed column first, so a row is gathered across the columns.
  const Vec4 row0(m[0][0], m[1][0], m[2][0], m[3][0]);
  const Vec4 row1(m[0][1], m[1][1], m[2][1], m[3][1]);
  const Vec4 row2(m[0][2], m[1][2], m[2][2], m[3][2]);
  const Vec4 row3(m[0][3], m[1][3], m[2][3], m[3][3]);
  // Clip x >= -w becomes row3 + row0, x <= w becomes row3 - row0; likewise y and z.
  planes_ = {row3 + row0, row3 - row0, row3 + row1, row3 - row1, row3 + row2, row3 - row2};
  Normalise();
}

Frustum::Frustum(const std::array<Vec4, 6>& planes) : planes_(planes) { Normalise(); }

void Frustum::Normalise() {
  for (Vec4& p : planes_) {
    const float length = glm::length(Vec3(p));
    // Dividing d too keeps the plane in place; a zero normal would divide by zero.
    if (length > 0) p /= length;
  }
}

bool Frustum::Intersects(const Bounds& b) const {
  for (const Vec4& p : planes_) {
    const Vec3 n(p);
    // The box's reach along the normal: extents (1, 2, 3) with normal (0, 1, 0) give 2, so a
    // centre at distance -1.5 passes and -2.5 fails.
    const float radius = std::abs(n.x) * b.extents.x + std::abs(n.y) * b.extents.y + std::abs(n.z) * b.extents.z;
    if (glm::dot(n, b.center) + p.w < -radius) return false;
  }
  return true;
}

bool Frustum::Contains(const Vec3& point) const {
  for (const Vec4& p : planes_) {
    if (glm::dot(Vec3(p), point) + p.w < 0) return false;
  }
  return true;
}

}  // namespace engine
