#pragma once

#include <vector>

#include "engine/physics/Collider.h"

namespace engine {

// A triangle mesh in the object's local space: three indices into `vertices` per triangle.
// Convex meshes collide as their hull; a non-convex mesh belongs on static scenery or a
// kinematic body (on a moving body it collides as its hull, with a warning).
class MeshCollider : public Collider {
 public:
  std::vector<Vec3> vertices;
  std::vector<int> triangles;
  bool convex = false;

  // Replaces the mesh; the world rebuilds the shape before its next step or query.
  void SetMesh(std::vector<Vec3> newVertices, std::vector<int> newTriangles);
  // After changing `vertices` or `triangles` in place.
  void MarkMeshChanged() { ++revision_; }

  ColliderShape shape() const override;
  static void Describe(TypeBuilder<MeshCollider>& type);

 private:
  unsigned long long revision_ = 0;
};

}  // namespace engine
