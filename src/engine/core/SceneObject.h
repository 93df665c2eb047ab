#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeMatch.h"

namespace engine {

class Scene;

// One object of a scene: a name, a tag, a physics layer, an active flag, a transform in a
// parent hierarchy, and its components.
class SceneObject : public Trackable {
 public:
  std::string name;
  std::string tag = "Untagged";
  int layer = 0;

  SceneObject(Scene& scene, std::string objectName);
  ~SceneObject();

  Scene& scene() const { return *scene_; }
  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }

  bool activeSelf() const { return active_; }
  // Kept up to date by every change of an active flag or a parent, so asking costs nothing.
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);
  bool CompareTag(std::string_view other) const { return tag == other; }

  SceneObject* parent() const { return parent_; }
  const std::vector<SceneObject*>& children() const { return children_; }
  // Reparents this object; with worldPositionStays the world pose is kept.
  void SetParent(SceneObject* newParent, bool worldPositionStays = true);
  int SiblingIndex() const;
  // A descendant by a relative path of names joined by '/', or nullptr.
  SceneObject* Find(std::string_view path) const;
  // The names from the root down to this object, joined by '/'.
  std::string Path() const;
  // Every descendant, depth-first in hierarchy order, this object left out.
  std::vector<SceneObject*> Descendants(bool includeInactive = true) const;
  bool IsDestroyed() const { return destroyed_; }

  template <class T>
  T* AddComponent();
  Component* AddComponent(const TypeInfo& type);

  template <class T>
  T* GetComponent() const;
  template <class T>
  std::vector<T*> GetComponents() const;
  // This object first, then its descendants depth-first; inactive ones only when asked.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  // This object first, then up the parents.
  template <class T>
  T* GetComponentInParent() const;
  Component* GetComponent(std::string_view typeName) const;

  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

 private:
  friend class Scene;
  Component* Attach(std::unique_ptr<Component> component, const TypeInfo* type);
  void CollectDescendants(std::vector<SceneObject*>& out, bool includeInactive) const;
  // Every descendant, destroyed ones included.
  void CollectSubtree(std::vector<SceneObject*>& out) const;
  // Recomputes activeInHierarchy here and below, after this object's flag or parent changed.
  void RefreshActiveInHierarchy();
  // Makes this object a root of its scene without moving it in its parent's list.
  void BecomeRoot();

  Scene* scene_;
  Transform transform_;
  bool active_ = true;
  bool activeInHierarchy_ = true;  // active_ here and on every ancestor
  bool destroyed_ = false;
  SceneObject* parent_ = nullptr;
  std::vector<SceneObject*> children_;
  std::vector<std::unique_ptr<Component>> components_;
};

const TypeInfo* FindTypeInfo(const std::type_info& type);

template <class T>
T* SceneObject::AddComponent() {
  return static_cast<T*>(Attach(std::make_unique<T>(), FindTypeInfo(typeid(T))));
}

template <class T>
T* SceneObject::GetComponent() const {
  TypeMatch<T>& match = KeptTypeMatch<T>();
  for (const auto& c : components_) {
    if (c->destroyed_) continue;
    if (auto* typed = match(c.get())) return typed;
  }
  return nullptr;
}

template <class T>
std::vector<T*> SceneObject::GetComponents() const {
  std::vector<T*> found;
  TypeMatch<T>& match = KeptTypeMatch<T>();
  for (const auto& c : components_) {
    if (c->destroyed_) continue;
    if (auto* typed = match(c.get())) found.push_back(typed);
  }
  return found;
}

template <class T>
T* SceneObject::GetComponentInChildren(bool includeInactive) const {
  if (includeInactive || activeInHierarchy()) {
    if (T* own = GetComponent<T>()) return own;
  }
  for (SceneObject* child : children_) {
    if (!includeInactive && !child->activeSelf()) continue;
    if (T* found = child->GetComponentInChildren<T>(includeInactive)) return found;
  }
  return nullptr;
}

template <class T>
std::vector<T*> SceneObject::GetComponentsInChildren(bool includeInactive) const {
  std::vector<T*> found;
  if (includeInactive || activeInHierarchy()) found = GetComponents<T>();
  for (SceneObject* child : children_) {
    if (!includeInactive && !child->activeSelf()) continue;
    auto more = child->GetComponentsInChildren<T>(includeInactive);
    found.insert(found.end(), more.begin(), more.end());
  }
  return found;
}

template <class T>
T* SceneObject::GetComponentInParent() const {
  for (const SceneObject* o = this; o; o = o->parent_) {
    if (T* found = o->GetComponent<T>()) return found;
  }
  return nullptr;
}

template <class T>
T* Component::GetComponent() const {
  return object_->GetComponent<T>();
}

}  // namespace engine
