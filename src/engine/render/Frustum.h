#pragma once

#include <array>

#include "engine/core/Math.h"
#include "engine/core/Bounds.h"

namespace engine {

// The six planes of a view volume, taken from a view-projection matrix (clip space -w..w).
// Planes face inwards: a point is inside when every plane's distance is >= 0.
class Frustum {
 public:
  explicit Frustum(const Mat4& viewProjection);
  // Any six planes (a, b, c, d: a·x + b·y + c·z + d >= 0 inside), normalised here; a volume
  // that is no camera's, such as what a mirror can show through its outline.
  explicit Frustum(const std::array<Vec4, 6>& planes);

  // False only when the box lies wholly outside one plane (cheap and conservative).
  bool Intersects(const Bounds& bounds) const;
  bool Contains(const Vec3& point) const;
  const std::array<Vec4, 6>& planes() const { return planes_; }

 private:
  void Normalise();

  std::array<Vec4, 6> planes_;
};

}  // namespace engine
