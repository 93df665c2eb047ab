/*
 * Ties a collider to its scene's physics world: enabling registers it, disabling or destroying it
 * unregisters it. While record_ is set, the body and bounds are read from the world, synced first
 * where needed; without it they come from the object tree and the transform.
 */
#include "engine/physics/Collider.h"

#include <algorithm>

#include "engine/core/Scene.h"
#include "engine/physics/PhysicsWorldImpl.h"

namespace engine {

using namespace physics_detail;

Collider::~Collider() {
  if (record_) record_->world->owner.Unregister(*this);
  ForgetOrphan(this);
}

void Collider::OnEnable() {
  if (PhysicsWorld* world = PhysicsWorld::Of(scene())) world->Register(*this);
}

void Collider::OnDisable() {
  if (record_) record_->world->owner.Unregister(*this);
}

void Collider::CopyStateFrom(const Component& original) {
  const auto& other = static_cast<const Collider&>(original);
  if (!other.instance_) return;
  // The copy gets its own instance, so a change to either collider's material leaves the other's
  // alone.
  instance_ = std::make_shared<PhysicMaterial>(*other.instance_);
  material = instance_;
}

PhysicMaterial& Collider::MaterialInstance() {
  if (!instance_) {
    instance_ = material ? std::make_shared<PhysicMaterial>(*material) : std::make_shared<PhysicMaterial>("Default");
    instance_->SetName((material ? material->name() : std::string("Default")) + " (Instance)");
    material = instance_;
  }
  return *instance_;
}

Rigidbody* Collider::attachedRigidbody() const {
  if (record_) {
    if (!record_->attached) record_->world->owner.Sync();
    return record_->body ? record_->body->rigidbody : nullptr;
  }
  return object().GetComponentInParent<Rigidbody>();
}

Bounds Collider::bounds() const {
  Bounds out;
  out.center = transform().position();
  if (!record_) return out;
  record_->world->owner.Sync();
  // Tested again because Sync may have changed the record since the check above.
  if (!record_ || !record_->shape) return out;
  btTransform pose;
  if (record_->object) {
    pose = record_->object->getWorldTransform();
  } else if (BodyRecord* body = record_->body; body && body->body && body->compound) {
    const auto& children = body->children;
    const auto it = std::find(children.begin(), children.end(), record_);
    if (it == children.end()) return out;
    // Compound children stand in the same order as the body's records, so the record's index also
    // finds its local pose.
    pose = body->body->getWorldTransform() * body->compound->getChildTransform(static_cast<int>(it - children.begin()));
  } else {
    return out;
  }
  btVector3 low, high;
  record_->shape->getAabb(pose, low, high);
  out.center = FromBt((low + high) * 0.5f);
  out.extents = FromBt((high - low) * 0.5f);
  return out;
}

}  // namespace engine
