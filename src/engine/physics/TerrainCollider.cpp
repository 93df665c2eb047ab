/*
 * Answers shape queries with a terrain-kind shape that points at the object's Terrain.
 */
#include "engine/physics/TerrainCollider.h"

#include "engine/core/SceneObject.h"
#include "engine/physics/Terrain.h"

namespace engine {

ColliderShape TerrainCollider::shape() const {
  ColliderShape s;
  s.kind = ColliderShape::Kind::Terrain;
  // Looked up on each call, so no pointer is kept here to go stale.
  s.terrain = object().GetComponent<Terrain>();
  return s;
}

void TerrainCollider::Describe(TypeBuilder<TerrainCollider>& type) { DescribeCommon(type); }

}  // namespace engine
