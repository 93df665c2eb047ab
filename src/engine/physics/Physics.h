#pragma once

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class Collider;
class Rigidbody;
class SceneObject;

// What a ray cast hit. The pointers stay valid until the end of the frame.
struct RaycastHit {
  Collider* collider = nullptr;
  SceneObject* object = nullptr;      // the collider's object
  Rigidbody* rigidbody = nullptr;     // the body the collider belongs to, if any
  Vec3 point{0, 0, 0};
  Vec3 normal{0, 0, 0};
  float distance = 0;
};

// Queries and settings of the active scene's physics world.
class Physics {
 public:
  static constexpr unsigned kAllLayers = 0xffffffffu;
  static constexpr float kInfinity = 1e30f;

  // The nearest hit along the ray within maxDistance on the given layers. Triggers are
  // skipped unless asked for; a ray that starts inside a collider does not hit it. The
  // colliders of `ignoreBody` (say, the vehicle casting the ray) are never hit.
  static std::optional<RaycastHit> Raycast(const Vec3& origin, const Vec3& direction, float maxDistance = kInfinity,
                                           unsigned layerMask = kAllLayers, bool hitTriggers = false,
                                           const Rigidbody* ignoreBody = nullptr);
  // Every hit along the ray, nearest first.
  static std::vector<RaycastHit> RaycastAll(const Vec3& origin, const Vec3& direction, float maxDistance = kInfinity,
                                            unsigned layerMask = kAllLayers, bool hitTriggers = false,
                                            const Rigidbody* ignoreBody = nullptr);

  // Takes moved transforms into the world as a ray cast does before it casts: a caller that
  // skips a cast it knows cannot matter calls this instead, so the world stands as it would.
  static void CatchUp();

  // The layer-pair collision matrix, shared by every scene. Every pair collides until told
  // otherwise; the project file lists the pairs that never do.
  static void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
  static bool GetIgnoreLayerCollision(int layerA, int layerB);
  // The layers that objects on `layer` collide with.
  static unsigned CollisionMask(int layer);
  static void ResetLayerCollisions();
  // Bumped on every change, so worlds know to refilter their pairs.
  static unsigned long long layerCollisionRevision();

  // Where the collision trees of static meshes are kept between runs: a track's tree is
  // built at its first load and read back at every load after that. Empty (the default)
  // builds them at every load and keeps nothing.
  static void SetMeshTreeFolder(std::filesystem::path folder);
  static const std::filesystem::path& meshTreeFolder();
};

// Registers the physics components, records and enums with the type registry.
void RegisterPhysicsComponents();

}  // namespace engine
