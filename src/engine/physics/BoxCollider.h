/*
 * A box in the object's local space, by default a unit cube at its origin.
 */
#pragma once

#include "engine/physics/Collider.h"

namespace engine {

class BoxCollider : public Collider {
 public:
  Vec3 center{0, 0, 0};
  Vec3 size{1, 1, 1};

  ColliderShape shape() const override;
  static void Describe(TypeBuilder<BoxCollider>& type);
};

}  // namespace engine
