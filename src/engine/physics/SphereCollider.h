/*
 * A collider described by a centre and a radius, reported through shape() as a value.
 */
#pragma once

#include "engine/physics/Collider.h"

namespace engine {

class SphereCollider : public Collider {
 public:
  Vec3 center{0, 0, 0};
  float radius = 0.5f;

  ColliderShape shape() const override;
  static void Describe(TypeBuilder<SphereCollider>& type);
};

}  // namespace engine
