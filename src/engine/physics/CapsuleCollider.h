#pragma once

#include "engine/physics/Collider.h"

namespace engine {

// A cylinder with round caps along one local axis; `height` counts the caps.
class CapsuleCollider : public Collider {
 public:
  Vec3 center{0, 0, 0};
  float radius = 0.5f;
  float height = 2;
  int direction = 1;  // 0 x, 1 y, 2 z

  ColliderShape shape() const override;
  static void Describe(TypeBuilder<CapsuleCollider>& type);
};

}  // namespace engine
