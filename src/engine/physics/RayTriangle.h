#pragma once

// The ray-against-triangle test of the static meshes' grids. Only the physics facility's .cpp
// files (and its tests) include this.

#include <LinearMath/btVector3.h>

namespace engine::physics_detail {

// Where the ray from `from` to `to` meets the front of the triangle (v0, v1, v2), if it does
// nearer than `before`: the fraction along the ray and the triangle's unit normal. This is the
// test Bullet's btTriangleRaycastCallback makes with back faces filtered out, worked in the same
// order of operations, so fraction and normal come out bit for bit as a walk of the mesh's tree
// would report them; the grids depend on that to give the tree's answer. Points a hair outside
// an edge count, as there (the tolerance grows with the triangle's size).
inline bool RayMeetsTriangle(const btVector3& from, const btVector3& to, const btVector3& v0, const btVector3& v1,
                             const btVector3& v2, btScalar before, btScalar& fraction, btVector3& normal) {
  const btVector3 v10 = v1 - v0;
  const btVector3 v20 = v2 - v0;
  btVector3 n = v10.cross(v20);
  const btScalar dist = v0.dot(n);
  btScalar distA = n.dot(from);
  distA -= dist;
  btScalar distB = n.dot(to);
  distB -= dist;
  if (distA * distB >= btScalar(0)) return false;  // both ends on one side
  if (distA <= btScalar(0)) return false;          // from behind
  const btScalar projected = distA - distB;
  const btScalar along = distA / projected;
  if (!(along < before)) return false;
  btScalar tolerance = n.length2();
  tolerance *= btScalar(-0.0001);
  btVector3 point;
  point.setInterpolate3(from, to, along);
  const btVector3 v0p = v0 - point;
  const btVector3 v1p = v1 - point;
  if (!(btScalar(v0p.cross(v1p).dot(n)) >= tolerance)) return false;
  const btVector3 v2p = v2 - point;
  if (!(btScalar(v1p.cross(v2p).dot(n)) >= tolerance)) return false;
  if (!(btScalar(v2p.cross(v0p).dot(n)) >= tolerance)) return false;
  n.normalize();
  fraction = along;
  normal = n;
  return true;
}

}  // namespace engine::physics_detail
