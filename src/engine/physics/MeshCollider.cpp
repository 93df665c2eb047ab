/*
 * Describes a triangle mesh to the physics world, with a revision that SetMesh raises so that new
 * data can be told from old.
 */
#include "engine/physics/MeshCollider.h"

namespace engine {

void MeshCollider::SetMesh(std::vector<Vec3> newVertices, std::vector<int> newTriangles) {
  vertices = std::move(newVertices);
  triangles = std::move(newTriangles);
  ++revision_;
}

ColliderShape MeshCollider::shape() const {
  ColliderShape s;
  s.kind = convex ? ColliderShape::Kind::ConvexMesh : ColliderShape::Kind::Mesh;
  // Pointers, not copies: the shape must not be used after this collider is gone.
  s.vertices = &vertices;
  s.triangles = &triangles;
  s.revision = revision_;
  return s;
}

void MeshCollider::Describe(TypeBuilder<MeshCollider>& type) {
  DescribeCommon(type);
  type.Field("vertices", &MeshCollider::vertices);
  type.Field("triangles", &MeshCollider::triangles);
  type.Field("convex", &MeshCollider::convex);
}

}  // namespace engine
