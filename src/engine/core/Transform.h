#pragma once

#include "engine/core/Math.h"

namespace engine {

class SceneObject;

enum class Space { World, Self };

class Transform;

// A local pose value that notes each write on its transform, so that systems keeping a copy
// of world poses (the physics world) re-read only what moved. It reads like the plain value;
// assign whole values: a component written alone (`p.x = 1`) is not noted.
template <class T>
class PoseValue : public T {
 public:
  PoseValue(Transform& owner, const T& value) : T(value), owner_(owner) {}
  PoseValue(const PoseValue&) = delete;
  PoseValue& operator=(const PoseValue& value) { return *this = static_cast<const T&>(value); }
  PoseValue& operator=(const T& value);
  template <class U>
  PoseValue& operator+=(const U& value) { return *this = static_cast<const T&>(*this) + value; }
  template <class U>
  PoseValue& operator-=(const U& value) { return *this = static_cast<const T&>(*this) - value; }
  template <class U>
  PoseValue& operator*=(const U& value) { return *this = static_cast<const T&>(*this) * value; }
  template <class U>
  PoseValue& operator/=(const U& value) { return *this = static_cast<const T&>(*this) / value; }

 private:
  Transform& owner_;
};

// The pose of a scene object relative to its parent. World position and rotation are
// computed through the parent chain and kept until a write anywhere up the chain (or a
// reparenting) gives the chain a newer revision; a kept value is the very one the chain
// would give again, so caching never changes a result.
class Transform {
 public:
  PoseValue<Vec3> localPosition{*this, Vec3(0, 0, 0)};
  PoseValue<Quat> localRotation{*this, Quat(1, 0, 0, 0)};
  PoseValue<Vec3> localScale{*this, Vec3(1, 1, 1)};

  explicit Transform(SceneObject& owner) : owner_(owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  // Revisions come from one counter that every write of any local pose advances, so "has
  // this moved since then" is one comparison against a revision read then.
  unsigned long long revision() const { return revision_; }
  // The newest revision up the parent chain: the world pose is unchanged since any moment
  // at which latestRevision() was at least this (reparenting counts as a write).
  unsigned long long worldRevision() const;
  static unsigned long long latestRevision() { return latest_; }
  // Advanced by every reparenting anywhere.
  static unsigned long long hierarchyRevision() { return hierarchy_; }

  SceneObject& object() const { return owner_; }
  Transform* parent() const;

  Vec3 position() const;
  void SetPosition(const Vec3& world);
  Quat rotation() const;
  void SetRotation(const Quat& world);
  void SetPositionAndRotation(const Vec3& world, const Quat& rotation);
  Vec3 eulerAngles() const;
  void SetEulerAngles(const Vec3& degrees);
  Vec3 localEulerAngles() const;
  void SetLocalEulerAngles(const Vec3& degrees);
  // The product of the scales up the chain, ignoring rotation between them.
  Vec3 lossyScale() const;

  Vec3 forward() const { return rotation() * math::kForward; }
  Vec3 right() const { return rotation() * math::kRight; }
  Vec3 up() const { return rotation() * math::kUp; }
  void SetForward(const Vec3& direction);

  Mat4 localToWorldMatrix() const;
  Mat4 worldToLocalMatrix() const;
  Vec3 TransformPoint(const Vec3& local) const;
  Vec3 InverseTransformPoint(const Vec3& world) const;
  // Directions are rotated only; vectors are rotated and scaled.
  Vec3 TransformDirection(const Vec3& local) const { return rotation() * local; }
  Vec3 InverseTransformDirection(const Vec3& world) const;
  Vec3 TransformVector(const Vec3& local) const;
  Vec3 InverseTransformVector(const Vec3& world) const;

  void Translate(const Vec3& offset, Space relativeTo = Space::Self);
  void Rotate(const Vec3& eulerDegrees, Space relativeTo = Space::Self);
  void LookAt(const Vec3& worldTarget, const Vec3& worldUp = math::kUp);

 private:
  template <class T>
  friend class PoseValue;
  friend class SceneObject;
  void Touch() { revision_ = ++latest_; }
  void Reparented() {
    ++hierarchy_;
    Touch();
  }
  Mat4 LocalMatrix() const;
  // Whether a value worked out when latestRevision() was `at - 1` still holds (0: never).
  bool Fresh(unsigned long long at) const { return at > latest_ || at > worldRevision(); }
  SceneObject& owner_;
  unsigned long long revision_ = 0;
  mutable unsigned long long positionAt_ = 0;
  mutable unsigned long long rotationAt_ = 0;
  mutable Vec3 position_{0, 0, 0};
  mutable Quat rotation_{1, 0, 0, 0};
  static inline unsigned long long latest_ = 0;
  static inline unsigned long long hierarchy_ = 0;
};

template <class T>
PoseValue<T>& PoseValue<T>::operator=(const T& value) {
  T::operator=(value);
  owner_.Touch();
  return *this;
}

}  // namespace engine
