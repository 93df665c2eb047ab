#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/SceneObject.h"
#include "engine/core/SceneSystem.h"
#include "engine/core/TypeMatch.h"

namespace engine {

class Template;
struct MethodInfo;

// Owns the objects of one loaded scene and runs their lifecycle. The frame itself is driven
// by the Engine, pass by pass.
class Scene {
 public:
  explicit Scene(std::string name, int buildIndex = -1);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  const std::string& name() const { return name_; }
  int buildIndex() const { return buildIndex_; }

  SceneObject* CreateObject(std::string name, SceneObject* parent = nullptr);
  // A copy of a template, named after it with "(Clone)" appended, at the given world pose.
  // A broken template logs one error and yields nullptr.
  SceneObject* Instantiate(const Template& original, const Vec3& position, const Quat& rotation,
                           SceneObject* parent = nullptr);
  SceneObject* Instantiate(const Template& original, SceneObject* parent = nullptr);
  // A copy of a live object and its subtree, named after it with "(Clone)" appended: every
  // described field is copied; references into the subtree point into the copy, others stay.
  SceneObject* Instantiate(const SceneObject& original, const Vec3& position, const Quat& rotation,
                           SceneObject* parent = nullptr);

  // Destruction happens at the end of the frame; until then the object stays in place
  // but is no longer found.
  void Destroy(SceneObject* object);
  void Destroy(Component* component);

  const std::vector<SceneObject*>& roots() const { return roots_; }
  // The first active object with this tag / name (or root-relative path), in hierarchy order.
  SceneObject* FindWithTag(std::string_view tag) const;
  std::vector<SceneObject*> FindAllWithTag(std::string_view tag) const;
  SceneObject* Find(std::string_view nameOrPath) const;
  // A path from the roots, active or not.
  SceneObject* FindPath(std::string_view path) const;
  // Advanced by every change that can change what the finds above return (an object made,
  // destroyed, moved in the hierarchy, activated or deactivated; a component added or
  // destroyed) in any scene, so a find answered once, a miss included, holds while this is
  // unchanged. Writing `name` or `tag` is not a structure change: look again after renaming.
  static unsigned long long structureRevision() { return structure_; }
  // Advanced by every change to the scenes' lists of components (one added, one destroyed,
  // or the new ones taking their places in the update order), but not by activation: a list
  // found with inactive objects included holds while this is unchanged.
  static unsigned long long componentsRevision() { return components_revision_; }
  // Components of a kind on active objects (or, when asked, on every live object), in update
  // order.
  template <class T>
  T* FindComponent() const;
  template <class T>
  std::vector<T*> FindComponents(bool includeInactive = false) const;

  template <class T>
  T* system() const {
    for (const auto& s : systems_) {
      // Asked for on every ray cast: the exact type is the usual answer and the cheap one.
      if (typeid(*s) == typeid(T)) return static_cast<T*>(s.get());
      if (auto* typed = dynamic_cast<T*>(s.get())) return typed;
    }
    return nullptr;
  }
  void AddSystem(std::unique_ptr<SceneSystem> system) { systems_.push_back(std::move(system)); }

  // Frame passes, called by the engine in this order.
  void RunPendingStarts();
  void RunPhysicsStep();
  void RunUpdate();
  void RunSequencesAndInvokes();
  void RunLateUpdate();
  void EndFrame();  // systems' end of frame, then destruction
  void FlushDestroyed();

  // While a load is suspended, new components get no lifecycle calls; EndLoad then runs
  // creation for the given new roots, in hierarchy order.
  void BeginLoad() { ++loadDepth_; }
  void EndLoad(const std::vector<SceneObject*>& newRoots);
  bool loading() const { return loadDepth_ > 0; }

  // Moving root objects between scenes (objects that survive a scene load).
  std::unique_ptr<SceneObject> Release(SceneObject* root, std::vector<std::unique_ptr<SceneObject>>& descendants);
  void Adopt(std::unique_ptr<SceneObject> root, std::vector<std::unique_ptr<SceneObject>> descendants);

  size_t objectCount() const { return objects_.size(); }

 private:
  friend class SceneObject;
  friend class Component;

  struct RunningSequence {
    SequenceId id = 0;
    Component* owner = nullptr;  // cleared when stopped
    Sequence sequence;
  };
  struct Invocation {
    Ref<Component> target;
    const MethodInfo* method = nullptr;
    double due = 0;
    float repeatRate = -1;  // < 0: once
    bool cancelled = false;
  };

  // Lifecycle plumbing used by SceneObject and Component.
  void Register(Component* component);
  void NotifyActivated(Component* component);
  void NotifyDeactivated(Component* component);
  void ActivateTree(SceneObject* object);
  void DeactivateTree(SceneObject* object);
  void Unlink(SceneObject* object);
  void MergeAdded();
  void CollectAll(std::vector<SceneObject*>& out) const;

  SequenceId AddSequence(Component* owner, Sequence sequence);
  void StopSequence(Component* owner, SequenceId id);
  void StopSequences(Component* owner);
  void AddInvocation(Component* owner, std::string_view method, float delay, float repeatRate);
  void CancelInvocations(Component* owner, std::string_view method, bool all);
  bool HasInvocation(const Component* owner, std::string_view method) const;

  // The three per-frame passes each walk their own list: the components of the update order
  // that were running (started, enabled, on an active object) when last seen and whose class
  // may have that hook. A component joins again the moment it could run again (Wake).
  enum HookPass { kPhysicsStepPass, kUpdatePass, kLatePass, kPassCount, kNoPass = kPassCount };
  template <class Hook>
  void ForEachRunning(HookPass pass, Hook hook);
  void RebuildPassLists();
  void Wake(Component* component);
  static bool Running(const Component* component);

  std::string name_;
  int buildIndex_;
  std::vector<std::unique_ptr<SceneObject>> objects_;
  std::vector<SceneObject*> roots_;
  std::vector<Component*> components_;  // update order: type order, then registration
  std::vector<Component*> added_;       // registered since the last merge
  std::vector<Component*> passLists_[kPassCount];  // subsequences of components_
  bool passListsStale_ = false;                    // components_ changed since they were built
  HookPass walking_ = kNoPass;                     // the pass under way, if any
  size_t walkAt_ = 0, walkEnd_ = 0;                // its place in its list, and the list's end
  std::vector<Ref<Component>> pendingStart_;
  std::vector<SceneObject*> destroyObjects_;
  std::vector<Component*> destroyComponents_;
  std::deque<RunningSequence> sequences_;
  std::vector<Invocation> invocations_;
  std::vector<std::unique_ptr<SceneSystem>> systems_;
  int loadDepth_ = 0;
  bool inSequencePass_ = false;
  static void StructureChanged() { ++structure_; }
  static void ComponentsChanged() {
    ++structure_;
    ++components_revision_;
  }
  static inline unsigned long long structure_ = 0;
  static inline unsigned long long components_revision_ = 0;
};

bool IsLiveOnActiveObject(const Component* component);

template <class T>
T* Scene::FindComponent() const {
  TypeMatch<T> match;
  for (const auto* list : {&components_, &added_}) {
    for (Component* c : *list) {
      if (!IsLiveOnActiveObject(c)) continue;
      if (T* typed = match(c)) return typed;
    }
  }
  return nullptr;
}

template <class T>
std::vector<T*> Scene::FindComponents(bool includeInactive) const {
  std::vector<T*> found;
  TypeMatch<T> match;
  for (const auto* list : {&components_, &added_}) {
    for (Component* c : *list) {
      if (includeInactive ? c->destroyed() || c->object().IsDestroyed() : !IsLiveOnActiveObject(c)) continue;
      if (T* typed = match(c)) found.push_back(typed);
    }
  }
  return found;
}

}  // namespace engine
