#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Reflection.h"

namespace engine {

namespace physics_detail {
struct BodyRecord;
}

enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

// Bit flags; combine them by number in level data.
enum class RigidbodyConstraints {
  None = 0,
  FreezePositionX = 2,
  FreezePositionY = 4,
  FreezePositionZ = 8,
  FreezeRotationX = 16,
  FreezeRotationY = 32,
  FreezeRotationZ = 64,
  FreezePosition = 14,
  FreezeRotation = 112,
  FreezeAll = 126,
};

// A body the physics world moves. Its colliders are the ones on its object and on the
// children below it (down to another body). Forces added between steps act at the next step.
class Rigidbody : public Component {
 public:
  float mass = 1;
  float drag = 0;          // linear: velocity loses drag x step of itself every step
  float angularDrag = 0.05f;
  bool useGravity = true;
  bool isKinematic = false;
  RigidbodyConstraints constraints = RigidbodyConstraints::None;
  float maxAngularVelocity = 7;  // rad/s

  ~Rigidbody() override;

  Vec3 velocity() const;
  void SetVelocity(const Vec3& v);
  Vec3 angularVelocity() const;  // rad/s, world axes
  void SetAngularVelocity(const Vec3& w);

  // In the body's local axes, metres from its object's origin. Until set it follows the
  // colliders (their volume-weighted centre).
  Vec3 centerOfMass() const;
  void SetCenterOfMass(const Vec3& local);
  void ResetCenterOfMass();
  Vec3 worldCenterOfMass() const;
  // The diagonal inertia in the body's local axes.
  Vec3 inertiaTensor() const;

  Vec3 position() const;
  Quat rotation() const;

  void AddForce(const Vec3& force, ForceMode mode = ForceMode::Force);
  void AddRelativeForce(const Vec3& localForce, ForceMode mode = ForceMode::Force);
  void AddForceAtPosition(const Vec3& force, const Vec3& worldPosition, ForceMode mode = ForceMode::Force);
  void AddTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);
  void AddRelativeTorque(const Vec3& localTorque, ForceMode mode = ForceMode::Force);
  // Velocity of a world point fixed to the body.
  Vec3 GetPointVelocity(const Vec3& worldPoint) const;

  // A kinematic body travels there during the next step (pushing what it meets); any other
  // body is placed there at once.
  void MovePosition(const Vec3& worldPosition);
  void MoveRotation(const Quat& worldRotation);

  void Sleep();
  void WakeUp();
  bool IsSleeping() const;

  static void Describe(TypeBuilder<Rigidbody>& type);

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void CopyStateFrom(const Component& original) override;

 private:
  friend class PhysicsWorld;
  physics_detail::BodyRecord* record_ = nullptr;
  // Kept while the body is not in a world.
  Vec3 velocity_{0, 0, 0};
  Vec3 angularVelocity_{0, 0, 0};
  Vec3 centerOfMass_{0, 0, 0};
  bool centerOfMassSet_ = false;
};

}  // namespace engine
