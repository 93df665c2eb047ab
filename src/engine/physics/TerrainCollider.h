#pragma once

#include "engine/physics/Collider.h"

namespace engine {

// Collides with the height field of the Terrain on the same object. Static scenery only.
class TerrainCollider : public Collider {
 public:
  ColliderShape shape() const override;
  static void Describe(TypeBuilder<TerrainCollider>& type);
};

}  // namespace engine
