#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Reflection.h"
#include "engine/core/Ref.h"

namespace engine {

class Collider;
class PhysicsWorld;
class Rigidbody;

// Tyre grip against slip: rising to the extremum, falling to the asymptote, flat beyond.
// Values are friction coefficients: the force is value x stiffness x the wheel's load.
struct WheelFrictionCurve {
  float extremumSlip = 0.4f;
  float extremumValue = 1;
  float asymptoteSlip = 0.8f;
  float asymptoteValue = 0.5f;
  float stiffness = 1;

  // The curve's value at a slip (either sign).
  float Evaluate(float slip) const;

  static void Describe(TypeBuilder<WheelFrictionCurve>& type) {
    type.Field("extremumSlip", &WheelFrictionCurve::extremumSlip);
    type.Field("extremumValue", &WheelFrictionCurve::extremumValue);
    type.Field("asymptoteSlip", &WheelFrictionCurve::asymptoteSlip);
    type.Field("asymptoteValue", &WheelFrictionCurve::asymptoteValue);
    type.Field("stiffness", &WheelFrictionCurve::stiffness);
  }
};

// The suspension spring: newtons per metre, newtons per metre per second, and the rest
// point as a fraction of the travel (0 fully extended, 1 fully compressed).
struct JointSpring {
  float spring = 35000;
  float damper = 4500;
  float targetPosition = 0.5f;

  static void Describe(TypeBuilder<JointSpring>& type) {
    type.Field("spring", &JointSpring::spring);
    type.Field("damper", &JointSpring::damper);
    type.Field("targetPosition", &JointSpring::targetPosition);
  }
};

// A wheel's contact with the ground in the last physics step.
struct WheelHit {
  Ref<Collider> collider;
  Vec3 point{0, 0, 0};
  Vec3 normal{0, 0, 0};       // zero without contact
  Vec3 forwardDir{0, 0, 0};   // the wheel's rolling direction on the ground
  Vec3 sidewaysDir{0, 0, 0};  // to its right on the ground
  float force = 0;            // the suspension's push, newtons
  float forwardSlip = 0;      // m/s: tyre surface speed minus ground speed along forwardDir
  float sidewaysSlip = 0;     // m/s: sliding speed along sidewaysDir
};

// A wheel on a suspension ray, driving its rigid body (on this object or a parent). Each
// physics step it casts down from its mount along its object's -up, pushes the body with
// spring and damper, and grips the ground through the two friction curves; its own spin
// follows motor and brake torque and the tyre's reaction. See docs/physics.md.
class WheelCollider : public Component {
 public:
  Vec3 center{0, 0, 0};  // the mount, in the object's local space
  float radius = 0.5f;
  float suspensionDistance = 0.3f;
  JointSpring suspensionSpring;
  float mass = 20;  // the wheel's, for its spin inertia
  float wheelDampingRate = 0.25f;
  // Rolling resistance as a share of the wheel's load: the tyre's breakaway torque near rest,
  // so a vehicle with no brake on stands still instead of creeping.
  float rollingResistance = 0.015f;
  // Suspension and tyre forces act this far above the contact point.
  float forceAppPointDistance = 0;
  WheelFrictionCurve forwardFriction{0.4f, 1, 0.8f, 0.5f, 1};
  WheelFrictionCurve sidewaysFriction{0.2f, 1, 0.5f, 0.75f, 1};
  float motorTorque = 0;  // N m, positive drives forward
  float brakeTorque = 0;  // N m, never negative
  float steerAngle = 0;   // degrees about the wheel's up, positive turns right

  ~WheelCollider() override;

  // False (and an empty hit) without ground contact.
  bool GetGroundHit(WheelHit& hit) const;
  // Where the visual wheel goes: the wheel centre on its suspension, steered and spun.
  void GetWorldPose(Vec3& position, Quat& rotation) const;
  float rpm() const;
  bool isGrounded() const { return grounded_; }
  // The part of the body's mass this wheel carries at rest.
  float sprungMass() const { return sprungMass_; }
  Rigidbody* attachedRigidbody() const;

  static void Describe(TypeBuilder<WheelCollider>& type);

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class PhysicsWorld;
  PhysicsWorld* world_ = nullptr;
  float spin_ = 0;       // rad/s, positive rolling forward
  float spinAngle_ = 0;  // radians
  float extension_ = 0.3f;
  bool grounded_ = false;
  WheelHit hit_;
  float sprungMass_ = 0;
  // Last step's tyre and brake impulses: the next step starts from them.
  float forwardImpulse_ = 0;
  float sideImpulse_ = 0;
  float brakeImpulse_ = 0;
  float lastMotor_ = 0;
  float lastBrake_ = 0;
  float lastSteer_ = 0;
};

}  // namespace engine
