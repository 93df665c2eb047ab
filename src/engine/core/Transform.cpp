/*
 * Converts poses between an object's local space and the world by walking up the parent chain.
 * Only the local position, rotation and scale are the stored truth: world setters solve for the
 * local value that gives the wanted result, and world position and rotation are cached against
 * revision numbers. A root's local pose is its world pose, so it bypasses the cache.
 */
#include "engine/core/Transform.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>

#include "engine/core/SceneObject.h"

namespace engine {

Transform* Transform::parent() const {
  SceneObject* p = owner_.parent();
  return p ? &p->transform() : nullptr;
}

unsigned long long Transform::worldRevision() const {
  unsigned long long newest = revision_;
  // Revisions come from one shared counter, so the largest in the chain marks its latest change.
  for (const Transform* p = parent(); p; p = p->parent()) newest = std::max(newest, p->revision_);
  return newest;
}

Mat4 Transform::LocalMatrix() const {
  // The rightmost factor acts first: scale, then rotation, then translation, the same order
  // TransformPoint uses.
  Mat4 m = glm::translate(Mat4(1.0f), localPosition) * glm::mat4_cast(localRotation);
  return glm::scale(m, localScale);
}

Mat4 Transform::localToWorldMatrix() const {
  const Transform* p = parent();
  return p ? p->localToWorldMatrix() * LocalMatrix() : LocalMatrix();
}

Mat4 Transform::worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }

Vec3 Transform::position() const {
  const Transform* p = parent();
  if (!p) return localPosition;
  if (!Fresh(positionAt_)) {
    position_ = p->TransformPoint(localPosition);
    // The stamp is one above the counter so that 0 can mean never computed. Worked out at counter
    // 7, the value is stamped 8; if the next write, numbered 8, is on an ancestor, 8 > 8 fails and
    // it is recomputed, while a write elsewhere leaves the chain's newest below 8 and the value
    // holds.
    positionAt_ = latest_ + 1;
  }
  return position_;
}

void Transform::SetPosition(const Vec3& world) {
  const Transform* p = parent();
  localPosition = p ? p->InverseTransformPoint(world) : world;
}

Quat Transform::rotation() const {
  const Transform* p = parent();
  if (!p) return localRotation;
  if (!Fresh(rotationAt_)) {
    rotation_ = p->rotation() * localRotation;
    rotationAt_ = latest_ + 1;
  }
  return rotation_;
}

void Transform::SetRotation(const Quat& world) {
  const Transform* p = parent();
  // World rotation is parent times local, so the parent's inverse goes on the left. Normalizing
  // keeps rounding errors from building up over repeated turns.
  localRotation = glm::normalize(p ? glm::inverse(p->rotation()) * world : world);
}

void Transform::SetPositionAndRotation(const Vec3& world, const Quat& rotationWorld) {
  SetPosition(world);
  SetRotation(rotationWorld);
}

Vec3 Transform::eulerAngles() const { return math::ToEuler(rotation()); }
void Transform::SetEulerAngles(const Vec3& degrees) { SetRotation(math::FromEuler(degrees)); }
Vec3 Transform::localEulerAngles() const { return math::ToEuler(localRotation); }
void Transform::SetLocalEulerAngles(const Vec3& degrees) { localRotation = math::FromEuler(degrees); }

Vec3 Transform::lossyScale() const {
  const Transform* p = parent();
  return p ? p->lossyScale() * localScale : Vec3(localScale);
}

void Transform::SetForward(const Vec3& direction) { SetRotation(math::LookRotation(direction)); }

// Points go through each level's scale, rotation and translation in turn: the same maths as the
// matrices, without building and multiplying them (world positions are asked for constantly).
Vec3 Transform::TransformPoint(const Vec3& local) const {
  const Vec3 inParent = localPosition + localRotation * (localScale * local);
  const Transform* p = parent();
  return p ? p->TransformPoint(inParent) : inParent;
}

Vec3 Transform::InverseTransformPoint(const Vec3& world) const {
  const Transform* p = parent();
  // The outermost ancestor is undone first, then each level removes translation, rotation and
  // scale, the reverse of TransformPoint. The conjugate is the inverse only for a unit rotation.
  const Vec3 inParent = p ? p->InverseTransformPoint(world) : world;
  return (glm::conjugate(localRotation) * (inParent - localPosition)) / localScale;
}

Vec3 Transform::InverseTransformDirection(const Vec3& world) const {
  return glm::inverse(rotation()) * world;
}

Vec3 Transform::TransformVector(const Vec3& local) const {
  // With a fourth component of 0 the translation has no effect.
  return Vec3(localToWorldMatrix() * Vec4(local, 0.0f));
}

Vec3 Transform::InverseTransformVector(const Vec3& world) const {
  return Vec3(worldToLocalMatrix() * Vec4(world, 0.0f));
}

void Transform::Translate(const Vec3& offset, Space relativeTo) {
  // A Self offset is rotated but not scaled, so a move of 2 covers 2 world units even on a scaled
  // object.
  SetPosition(position() + (relativeTo == Space::Self ? TransformDirection(offset) : offset));
}

void Transform::Rotate(const Vec3& eulerDegrees, Space relativeTo) {
  const Quat delta = math::FromEuler(eulerDegrees);
  if (relativeTo == Space::Self) {
    // Multiplying on the right turns about the object's own axes and needs no parent; the World
    // case multiplies on the left of the world rotation.
    localRotation = glm::normalize(localRotation * delta);
  } else {
    SetRotation(delta * rotation());
  }
}

void Transform::LookAt(const Vec3& worldTarget, const Vec3& worldUp) {
  const Vec3 direction = worldTarget - position();
  // A target at the object's own position gives no direction, so the rotation stays as it is.
  if (glm::length(direction) < 1e-6f) return;
  SetRotation(math::LookRotation(direction, worldUp));
}

}  // namespace engine
