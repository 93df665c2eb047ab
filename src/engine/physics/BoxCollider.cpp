/*
 * Hands the box's centre and size to the physics world as a ColliderShape, and registers both with
 * limits for level data.
 */
#include "engine/physics/BoxCollider.h"

namespace engine {

ColliderShape BoxCollider::shape() const {
  ColliderShape s;
  s.kind = ColliderShape::Kind::Box;
  s.center = center;
  s.size = size;
  return s;
}

void BoxCollider::Describe(TypeBuilder<BoxCollider>& type) {
  DescribeCommon(type);
  type.Field("center", &BoxCollider::center, {-kColliderLargest, kColliderLargest});
  type.Field("size", &BoxCollider::size, {0, kColliderLargest});
}

}  // namespace engine
