/*
 * Grows, tests and transforms boxes held as centre and half-size; growing goes through the corners
 * and back.
 */
#include "engine/core/Bounds.h"

#include <cmath>

namespace engine {

// A default box is the point at the origin, so growing one keeps the origin inside.
void Bounds::Encapsulate(const Vec3& point) {
  *this = FromMinMax(glm::min(min(), point), glm::max(max(), point));
}

void Bounds::Encapsulate(const Bounds& other) {
  *this = FromMinMax(glm::min(min(), other.min()), glm::max(max(), other.max()));
}

bool Bounds::Contains(const Vec3& point) const {
  // Points exactly on a face count as inside.
  const Vec3 d = glm::abs(point - center);
  return d.x <= extents.x && d.y <= extents.y && d.z <= extents.z;
}

Bounds Bounds::Transformed(const Mat4& matrix) const {
  const Vec3 newCenter = Vec3(matrix * Vec4(center, 1.0f));
  // Each world axis gathers the absolute contributions of the three rotated half-sizes.
  Vec3 newExtents(0);
  // glm indexes the column first, hence matrix[col][row].
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) newExtents[row] += std::abs(matrix[col][row]) * extents[col];
  }
  return {newCenter, newExtents};
}

}  // namespace engine
