/*
 * Describes a capsule to the physics world by copying its centre, radius, height and axis into a
 * ColliderShape, whose other members keep their defaults; level data may give lengths from zero to
 * kColliderLargest.
 */
#include "engine/physics/CapsuleCollider.h"

namespace engine {

ColliderShape CapsuleCollider::shape() const {
  ColliderShape s;
  s.kind = ColliderShape::Kind::Capsule;
  s.center = center;
  s.radius = radius;
  s.height = height;
  s.direction = direction;
  return s;
}

void CapsuleCollider::Describe(TypeBuilder<CapsuleCollider>& type) {
  DescribeCommon(type);
  type.Field("center", &CapsuleCollider::center, {-kColliderLargest, kColliderLargest});
  type.Field("radius", &CapsuleCollider::radius, {0, kColliderLargest});
  type.Field("height", &CapsuleCollider::height, {0, kColliderLargest});
  type.Field("direction", &CapsuleCollider::direction);
}

}  // namespace engine
