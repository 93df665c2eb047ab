#pragma once

#include <string>
#include <string_view>

#include "engine/core/Ref.h"
#include "engine/core/Sequence.h"

namespace engine {

class Collider;
struct Collision;
class Scene;
class SceneObject;
class Transform;
struct TypeInfo;

// Identifies a running timed sequence of a component; 0 is none.
using SequenceId = unsigned long long;

// The base of every game class. The engine calls the hooks; game code never calls them.
//
// Lifecycle, for each component:
//   OnCreate   once, when the component first sits on an object that is active in the
//              hierarchy (at once when added to such an object, else at its first activation)
//   OnEnable   after OnCreate and whenever it becomes active and enabled again
//   OnStart    once, before its first frame (or physics step) while active and enabled
//   OnPhysicsStep / OnUpdate / OnLateUpdate   every physics step / frame while active and enabled
//   OnDisable  when it stops being active and enabled (also before destruction)
//   OnDestroy  once, at the end of the frame it was destroyed in (only if created)
class Component : public Trackable {
 public:
  virtual ~Component() = default;

  SceneObject& object() const { return *object_; }
  Transform& transform() const;
  Scene& scene() const;
  // The registered type, or nullptr for a class that was never registered (test helpers).
  const TypeInfo* type() const { return type_; }
  std::string TypeName() const;

  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool isActiveAndEnabled() const;
  // Destroy() was called on it or its object; it goes at the end of the frame.
  bool destroyed() const { return destroyed_; }

  // Timed sequences: they start at once and run up to their first wait, then resume once per
  // frame. They stop when this component's object is deactivated or destroyed.
  SequenceId StartSequence(Sequence sequence);
  void StopSequence(SequenceId id);
  void StopAllSequences();

  // Calls a registered method of this component by name after `delay` scaled seconds (and then
  // every `repeatRate` seconds). An unknown name logs an error and schedules nothing.
  void Invoke(std::string_view method, float delay);
  void InvokeRepeating(std::string_view method, float delay, float repeatRate);
  void CancelInvoke();
  void CancelInvoke(std::string_view method);
  bool IsInvoking(std::string_view method) const;

  template <class T>
  T* GetComponent() const;

 protected:
  virtual void OnCreate() {}
  virtual void OnEnable() {}
  virtual void OnStart() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnTriggerEnter(Collider& /*other*/) {}
  virtual void OnTriggerStay(Collider& /*other*/) {}
  virtual void OnTriggerExit(Collider& /*other*/) {}
  virtual void OnCollisionEnter(const Collision& /*collision*/) {}
  virtual void OnCollisionStay(const Collision& /*collision*/) {}
  virtual void OnCollisionExit(const Collision& /*collision*/) {}
  // When this component is part of a copy of a live object: take over state that is not a
  // described field (recordings, caches). Runs after the fields are copied, before OnCreate.
  virtual void CopyStateFrom(const Component& /*original*/) {}

 private:
  // The per-frame hooks. Override them at any access; these bodies are private so that no
  // override can call them, which lets them mean "this class has no such hook": the first
  // pass that reaches one notes it, and the scene leaves the component out of that pass
  // from then on.
  virtual void OnPhysicsStep() { hookless_ |= kNoPhysicsStep; }
  virtual void OnUpdate() { hookless_ |= kNoUpdate; }
  virtual void OnLateUpdate() { hookless_ |= kNoLateUpdate; }

  friend class Scene;
  friend class SceneObject;
  friend class ContactDispatch;
  friend class LevelData;

  enum : unsigned char { kNoPhysicsStep = 1, kNoUpdate = 2, kNoLateUpdate = 4 };

  SceneObject* object_ = nullptr;
  const TypeInfo* type_ = nullptr;
  bool enabled_ = true;
  bool created_ = false;
  bool started_ = false;
  bool enabledCalled_ = false;  // OnEnable has run and OnDisable has not
  bool destroyed_ = false;
  unsigned char hookless_ = 0;  // kNo* bits: per-frame hooks this class leaves to the base
  unsigned char inPasses_ = 0;  // the same bits: the pass lists it is in now
  bool inUpdateOrder_ = false;  // merged into its scene's update order
  unsigned long long sequence_ = 0;  // registration order, for a stable update order
};

}  // namespace engine
