#pragma once

#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Bounds.h"
#include "engine/physics/PhysicMaterial.h"

namespace engine {

class PhysicsWorld;
class Rigidbody;
class Terrain;
namespace physics_detail {
struct ColliderRecord;
}

// The largest collider dimension or offset level data may give, in metres: a track is a few
// kilometres across, and a shape far larger makes every contact test every triangle of it.
inline constexpr double kColliderLargest = 1e4;

// The geometry a collider asks the physics world to build, in the collider object's local
// space (before its scale).
struct ColliderShape {
  enum class Kind { Box, Sphere, Capsule, Mesh, ConvexMesh, Terrain };
  Kind kind = Kind::Box;
  Vec3 center{0, 0, 0};
  Vec3 size{1, 1, 1};
  float radius = 0.5f;
  float height = 2;
  int direction = 1;  // capsule axis: 0 x, 1 y, 2 z
  const std::vector<Vec3>* vertices = nullptr;
  const std::vector<int>* triangles = nullptr;
  const Terrain* terrain = nullptr;
  unsigned long long revision = 0;  // bumped when mesh or terrain data change
};

// The base of every shape that collides or triggers. A collider on an object with a rigid
// body, or below one, is part of that body; any other is static scenery.
class Collider : public Component {
 public:
  bool isTrigger = false;
  // The shared material, or this collider's own copy once MaterialInstance() made one.
  std::shared_ptr<const PhysicMaterial> material;

  ~Collider() override;

  // This collider's own copy of its material, named "<name> (Instance)", made on first use;
  // changes to it apply to this collider only.
  PhysicMaterial& MaterialInstance();
  // The body this collider belongs to, or nullptr for static scenery.
  Rigidbody* attachedRigidbody() const;
  // World-space bounds of the built shape; empty (at the object's position) while the
  // collider takes no part in the world.
  Bounds bounds() const;

  virtual ColliderShape shape() const = 0;

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void CopyStateFrom(const Component& original) override;

  template <class T>
  static void DescribeCommon(TypeBuilder<T>& type) {
    type.Field("isTrigger", &T::isTrigger);
    type.Field("material", &T::material);
  }

 private:
  friend class PhysicsWorld;
  physics_detail::ColliderRecord* record_ = nullptr;
  std::shared_ptr<PhysicMaterial> instance_;
};

}  // namespace engine
