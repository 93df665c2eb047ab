#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneSystem.h"
#include "engine/physics/Physics.h"

namespace engine {

class Collider;
class Rigidbody;
class Scene;
class WheelCollider;
namespace physics_detail {
struct BodyRecord;
}

// One scene's physics: its bodies, colliders and wheels in one world, stepped once per
// physics step with a fixed step, so the same inputs give the same result bit for bit.
// Before a step it takes moved transforms and kinematic targets in and runs the wheels;
// after it, it writes moving bodies back to their transforms and gathers the contacts,
// which DeliverContacts hands to the objects involved.
class PhysicsWorld : public SceneSystem, public Trackable {
 public:
  explicit PhysicsWorld(Scene& scene);
  ~PhysicsWorld() override;

  // The world of a scene (every scene has one once the engine runs).
  static PhysicsWorld* Of(Scene& scene);

  Vec3 gravity() const;
  void SetGravity(const Vec3& gravity);

  void StepPhysics(float step) override;
  void DeliverContacts() override;

  std::optional<RaycastHit> Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, unsigned layerMask,
                                    bool hitTriggers, const Rigidbody* ignoreBody = nullptr);
  std::vector<RaycastHit> RaycastAll(const Vec3& origin, const Vec3& direction, float maxDistance,
                                     unsigned layerMask, bool hitTriggers, const Rigidbody* ignoreBody = nullptr);

  // Brings added, removed, moved and changed bodies and colliders into the world now.
  // Steps do it themselves; ray casts take in registrations and moves at once (moves seen by
  // transform revision, so write whole pose values), other field changes at the next step.
  void Sync();
  // What every ray cast takes in first (registrations and moves), for a caller that decides
  // to cast no ray but must leave the world as a cast would have.
  void CatchUp();

  struct Impl;
  Impl& impl() { return *impl_; }

 private:
  friend class Collider;
  friend class Rigidbody;
  friend class WheelCollider;
  void Register(Collider& collider);
  void Unregister(Collider& collider);
  void Register(Rigidbody& body);
  void Unregister(Rigidbody& body);
  void Register(WheelCollider& wheel);
  void Unregister(WheelCollider& wheel);
  // The body's record when it is in this world.
  const physics_detail::BodyRecord* RecordOf(const Rigidbody* body) const;

  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
