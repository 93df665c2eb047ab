/*
 * Hands the sphere's centre and radius to the shared collider code as a plain shape description,
 * and registers both fields with their allowed ranges.
 */
#include "engine/physics/SphereCollider.h"

namespace engine {

ColliderShape SphereCollider::shape() const {
  ColliderShape s;
  s.kind = ColliderShape::Kind::Sphere;
  s.center = center;
  s.radius = radius;
  return s;
}

void SphereCollider::Describe(TypeBuilder<SphereCollider>& type) {
  DescribeCommon(type);
  type.Field("center", &SphereCollider::center, {-kColliderLargest, kColliderLargest});
  // The radius starts at 0, while the centre may lie either side of the origin.
  type.Field("radius", &SphereCollider::radius, {0, kColliderLargest});
}

}  // namespace engine
