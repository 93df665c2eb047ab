/*
 * Turns calls on a rigidbody into operations on the Bullet body behind its record, with member
 * values to fall back on when there is none. OnEnable registers it with the scene's world, and
 * OnDisable or the destructor withdraws it. Forces and several queries go through BodyOf, which
 * syncs the world when the body is unbuilt or out of date, so a force added just after a change
 * meets the updated state. Calls that change motion go through MovingBodyOf, which turns kinematic
 * bodies away; moves of those are only noted in the record for the world to take up.
 */
#include "engine/physics/Rigidbody.h"

#include "engine/core/Scene.h"
#include "engine/physics/PhysicsWorldImpl.h"

namespace engine {

using namespace physics_detail;

namespace {

// The Bullet body, brought into the world first if it was added since the last step.
btRigidBody* BodyOf(BodyRecord* record) {
  if (!record) return nullptr;
  // Setting a new centre of mass only marks the record dirty, so the cost of a whole world sync
  // falls on the next call that comes through here.
  if (!record->body || record->dirty) record->world->owner.Sync();
  return record && record->body ? record->body.get() : nullptr;
}

btRigidBody* MovingBodyOf(BodyRecord* record) {
  btRigidBody* body = BodyOf(record);
  return body && !record->kinematic ? body : nullptr;
}

bool IsZero(const Vec3& v) { return v.x == 0 && v.y == 0 && v.z == 0; }

}  // namespace

void Rigidbody::Describe(TypeBuilder<Rigidbody>& type) {
  type.Field("mass", &Rigidbody::mass);
  type.Field("drag", &Rigidbody::drag);
  type.Field("angularDrag", &Rigidbody::angularDrag);
  type.Field("useGravity", &Rigidbody::useGravity);
  type.Field("isKinematic", &Rigidbody::isKinematic);
  type.Field("constraints", &Rigidbody::constraints);
  type.Field("maxAngularVelocity", &Rigidbody::maxAngularVelocity);
  type.Method("Sleep", &Rigidbody::Sleep);
  type.Method("WakeUp", &Rigidbody::WakeUp);
}

// A body can be destroyed while still registered or while waiting as an orphan for a next world;
// both links are cut so that neither keeps a pointer to it.
Rigidbody::~Rigidbody() {
  if (record_) record_->world->owner.Unregister(*this);
  ForgetOrphan(this);
}

void Rigidbody::OnEnable() {
  if (PhysicsWorld* world = PhysicsWorld::Of(scene())) world->Register(*this);
}

void Rigidbody::OnDisable() {
  if (record_) record_->world->owner.Unregister(*this);
}

// The centre of mass is not among the fields Describe lists, so it is copied here. Velocities and
// the record are left alone: a copy does not take over the original's motion or its place in the
// world.
void Rigidbody::CopyStateFrom(const Component& original) {
  const auto& other = static_cast<const Rigidbody&>(original);
  centerOfMass_ = other.centerOfMass_;
  centerOfMassSet_ = other.centerOfMassSet_;
}

// Reads Bullet's value without syncing; velocity_ answers only while no Bullet body exists.
Vec3 Rigidbody::velocity() const {
  return record_ && record_->body ? FromBt(record_->body->getLinearVelocity()) : velocity_;
}

void Rigidbody::SetVelocity(const Vec3& v) {
  // Stored before the body is looked up, so the value is kept even when there is no moving body to
  // take it.
  velocity_ = v;
  if (btRigidBody* body = MovingBodyOf(record_)) {
    body->setLinearVelocity(ToBt(v));
    // Bullet does not move a sleeping body, so a nonzero velocity must wake it; a zero one leaves
    // a sleeper asleep.
    if (!IsZero(v)) body->activate(true);
  }
}

Vec3 Rigidbody::angularVelocity() const {
  return record_ && record_->body ? FromBt(record_->body->getAngularVelocity()) : angularVelocity_;
}

void Rigidbody::SetAngularVelocity(const Vec3& w) {
  angularVelocity_ = w;
  if (btRigidBody* body = MovingBodyOf(record_)) {
    body->setAngularVelocity(ToBt(w));
    if (!IsZero(w)) body->activate(true);
  }
}

// While the record is dirty its com is out of date, so a value just given to SetCenterOfMass is
// read back from the member instead.
Vec3 Rigidbody::centerOfMass() const { return record_ && !record_->dirty ? record_->com : centerOfMass_; }

void Rigidbody::SetCenterOfMass(const Vec3& local) {
  centerOfMass_ = local;
  centerOfMassSet_ = true;
  if (record_) record_->dirty = true;
}

void Rigidbody::ResetCenterOfMass() {
  centerOfMassSet_ = false;
  if (record_) record_->dirty = true;
}

Vec3 Rigidbody::worldCenterOfMass() const {
  if (btRigidBody* body = BodyOf(record_)) return FromBt(body->getCenterOfMassPosition());
  return transform().position() + transform().rotation() * centerOfMass_;
}

Vec3 Rigidbody::inertiaTensor() const {
  btRigidBody* body = BodyOf(record_);
  if (!body) return Vec3(0);
  const btVector3 inverse = body->getInvInertiaDiagLocal();
  // Bullet keeps the inverse inertia, with 0 for an axis that cannot be turned; that axis reports
  // 0 here instead of dividing by zero. An inverse of 0.5 gives 2.
  return Vec3(inverse.x() > 0 ? 1 / inverse.x() : 0, inverse.y() > 0 ? 1 / inverse.y() : 0,
              inverse.z() > 0 ? 1 / inverse.z() : 0);
}

Vec3 Rigidbody::position() const { return transform().position(); }

Quat Rigidbody::rotation() const { return transform().rotation(); }

void Rigidbody::AddForce(const Vec3& force, ForceMode mode) {
  btRigidBody* body = MovingBodyOf(record_);
  // A zero force returns before activate, so code that adds nothing every step does not keep the
  // body awake.
  if (!body || IsZero(force)) return;
  const btVector3 f = ToBt(force);
  switch (mode) {
    case ForceMode::Force: body->applyCentralForce(f); break;
    // Dividing by the inverse mass multiplies by the mass: at mass 2 an acceleration of 3 becomes
    // 3 / 0.5 = 6 of force. Like Force it gathers until the step, while the two modes below change
    // the velocity at once.
    case ForceMode::Acceleration: body->applyCentralForce(f / body->getInvMass()); break;
    case ForceMode::Impulse: body->applyCentralImpulse(f); break;
    case ForceMode::VelocityChange:
      // Bullet's apply calls scale by the linear factor themselves, but setLinearVelocity does
      // not; without the factor here a push would move the body along a locked axis.
      body->setLinearVelocity(body->getLinearVelocity() + f * body->getLinearFactor());
      break;
  }
  body->activate(true);
}

void Rigidbody::AddRelativeForce(const Vec3& localForce, ForceMode mode) {
  AddForce(transform().rotation() * localForce, mode);
}

void Rigidbody::AddForceAtPosition(const Vec3& force, const Vec3& worldPosition, ForceMode mode) {
  btRigidBody* body = MovingBodyOf(record_);
  if (!body || IsZero(force)) return;
  const btVector3 f = ToBt(force);
  // Bullet takes the arm from the centre of mass in world axes, not from the object's origin.
  const btVector3 arm = ToBt(worldPosition) - body->getCenterOfMassPosition();
  switch (mode) {
    case ForceMode::Force: body->applyForce(f, arm); break;
    case ForceMode::Acceleration: body->applyForce(f / body->getInvMass(), arm); break;
    case ForceMode::Impulse: body->applyImpulse(f, arm); break;
    // Scaled by mass, so the linear velocity changes by the given amount, while the spin gained
    // still depends on the arm and the inertia.
    case ForceMode::VelocityChange: body->applyImpulse(f / body->getInvMass(), arm); break;
  }
  body->activate(true);
}

void Rigidbody::AddTorque(const Vec3& torque, ForceMode mode) {
  btRigidBody* body = MovingBodyOf(record_);
  if (!body || IsZero(torque)) return;
  const btVector3 t = ToBt(torque);
  switch (mode) {
    case ForceMode::Force: body->applyTorque(t); break;
    case ForceMode::Acceleration: {
      // The torque that gives this angular acceleration whatever the inertia.
      const btMatrix3x3& basis = body->getWorldTransform().getBasis();
      // A vector times the basis applies its transpose, turning world axes into the body's. The
      // inertia is diagonal only there, so each component is scaled locally and turned back: with
      // inertia 2 about x, an unrotated body asked for 3 gets a torque of 6.
      const btVector3 local = t * basis;
      const Vec3 inertia = inertiaTensor();
      body->applyTorque(basis * btVector3(local.x() * inertia.x, local.y() * inertia.y, local.z() * inertia.z));
      break;
    }
    case ForceMode::Impulse: body->applyTorqueImpulse(t); break;
    case ForceMode::VelocityChange:
      body->setAngularVelocity(body->getAngularVelocity() + t * body->getAngularFactor());
      break;
  }
  body->activate(true);
}

void Rigidbody::AddRelativeTorque(const Vec3& localTorque, ForceMode mode) {
  AddTorque(transform().rotation() * localTorque, mode);
}

Vec3 Rigidbody::GetPointVelocity(const Vec3& worldPoint) const {
  btRigidBody* body = BodyOf(record_);
  if (!body) return velocity_ + glm::cross(angularVelocity_, worldPoint - worldCenterOfMass());
  // Adds the spin's share, angular velocity cross arm: spinning at (0, 2, 0), a point 1 along x
  // from the centre of mass moves at (0, 0, -2) on top of the linear velocity.
  return FromBt(body->getVelocityInLocalPoint(ToBt(worldPoint) - body->getCenterOfMassPosition()));
}

void Rigidbody::MovePosition(const Vec3& worldPosition) {
  // Tests the public field, not the record's kinematic flag, so a change of isKinematic counts at
  // once. A second call before the target is taken replaces the first.
  if (record_ && isKinematic) {
    record_->movePosition = worldPosition;
    return;
  }
  transform().SetPosition(worldPosition);
}

void Rigidbody::MoveRotation(const Quat& worldRotation) {
  if (record_ && isKinematic) {
    record_->moveRotation = worldRotation;
    return;
  }
  transform().SetRotation(worldRotation);
}

void Rigidbody::Sleep() {
  if (btRigidBody* body = MovingBodyOf(record_)) {
    body->setLinearVelocity(btVector3(0, 0, 0));
    body->setAngularVelocity(btVector3(0, 0, 0));
    // A body set never to deactivate is stopped but not put to sleep.
    if (body->getActivationState() != DISABLE_DEACTIVATION) body->setActivationState(ISLAND_SLEEPING);
  }
}

void Rigidbody::WakeUp() {
  if (btRigidBody* body = MovingBodyOf(record_)) body->activate(true);
}

bool Rigidbody::IsSleeping() const {
  btRigidBody* body = BodyOf(record_);
  return body && !record_->kinematic && body->getActivationState() == ISLAND_SLEEPING;
}

}  // namespace engine
