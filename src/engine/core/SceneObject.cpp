/*
 * Keeps the parent and child links of scene objects and holds their components. The scene's root
 * list and each object's child list together record the tree, and the cached activeInHierarchy_
 * flag is pushed down from parent to child when an active flag or a parent changes. Activation,
 * deactivation and registration of components are handed to the Scene.
 */
#include "engine/core/SceneObject.h"

#include <algorithm>

#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"

namespace engine {

SceneObject::SceneObject(Scene& scene, std::string objectName)
    : name(std::move(objectName)), scene_(&scene), transform_(*this) {}

SceneObject::~SceneObject() = default;

void SceneObject::RefreshActiveInHierarchy() {
  Scene::StructureChanged();
  // The parent's flag must already be right, so the walk settles this object before its children.
  activeInHierarchy_ = active_ && (!parent_ || parent_->activeInHierarchy_);
  for (SceneObject* child : children_) child->RefreshActiveInHierarchy();
}

void SceneObject::BecomeRoot() {
  parent_ = nullptr;
  // The new revision makes world poses cached here and below stale, since they were worked out
  // under the old parent.
  transform_.Reparented();
  RefreshActiveInHierarchy();
}

void SceneObject::SetActive(bool active) {
  if (active_ == active) return;
  const bool parentActive = !parent_ || parent_->activeInHierarchy();
  // The scene is told before the flag is cleared, and in the opposite case after it is set, so
  // both calls see the tree as active. Under an inactive parent only the flags change.
  if (!active && parentActive) scene_->DeactivateTree(this);
  active_ = active;
  RefreshActiveInHierarchy();
  if (active && parentActive && !destroyed_) scene_->ActivateTree(this);
}

void SceneObject::SetParent(SceneObject* newParent, bool worldPositionStays) {
  if (newParent == parent_) return;
  for (SceneObject* p = newParent; p; p = p->parent_) {
    if (p == this) return;  // never under our own subtree
  }
  // The world pose is read before the links change, because the same local values mean another
  // pose under a new parent. A child at local x 1 under an unrotated, unscaled parent at x 5
  // stands at 6, so as a root it gets local x 6.
  const Vec3 worldPosition = transform_.position();
  const Quat worldRotation = transform_.rotation();
  const Vec3 worldScale = transform_.lossyScale();
  const bool wasActive = activeInHierarchy();

  auto& oldList = parent_ ? parent_->children_ : scene_->roots_;
  oldList.erase(std::remove(oldList.begin(), oldList.end(), this), oldList.end());
  parent_ = newParent;
  RefreshActiveInHierarchy();
  transform_.Reparented();
  (parent_ ? parent_->children_ : scene_->roots_).push_back(this);

  if (worldPositionStays) {
    transform_.SetPosition(worldPosition);
    transform_.SetRotation(worldRotation);
    const Vec3 parentScale = parent_ ? parent_->transform_.lossyScale() : Vec3(1);
    transform_.localScale = worldScale / parentScale;
  }
  const bool isActive = activeInHierarchy();
  if (wasActive && !isActive) {
    // The subtree's components were active under the old parent.
    const bool self = active_;
    active_ = true;
    scene_->DeactivateTree(this);
    active_ = self;
  } else if (!wasActive && isActive) {
    scene_->ActivateTree(this);
  }
}

int SceneObject::SiblingIndex() const {
  const auto& list = parent_ ? parent_->children_ : scene_->roots_;
  auto it = std::find(list.begin(), list.end(), this);
  return static_cast<int>(it - list.begin());
}

SceneObject* SceneObject::Find(std::string_view path) const {
  const SceneObject* current = this;
  while (!path.empty()) {
    const size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    // Empty parts and "." are skipped, so "a//./b" leads to the same object as "a/b", and an empty
    // path returns this object.
    if (part.empty() || part == ".") continue;
    const SceneObject* next = nullptr;
    // The first live child of that name is final: if the next part is missing below it, a later
    // sibling of the same name is not tried.
    for (const SceneObject* child : current->children_) {
      if (!child->destroyed_ && child->name == part) {
        next = child;
        break;
      }
    }
    if (!next) return nullptr;
    current = next;
  }
  return const_cast<SceneObject*>(current);
}

std::string SceneObject::Path() const {
  return parent_ ? parent_->Path() + "/" + name : name;
}

void SceneObject::CollectDescendants(std::vector<SceneObject*>& out, bool includeInactive) const {
  for (SceneObject* child : children_) {
    // Skipping a child skips its whole subtree, so an active object below an inactive one is left
    // out too.
    if (child->destroyed_ || (!includeInactive && !child->active_)) continue;
    out.push_back(child);
    child->CollectDescendants(out, includeInactive);
  }
}

void SceneObject::CollectSubtree(std::vector<SceneObject*>& out) const {
  for (SceneObject* child : children_) {
    out.push_back(child);
    child->CollectSubtree(out);
  }
}

std::vector<SceneObject*> SceneObject::Descendants(bool includeInactive) const {
  std::vector<SceneObject*> out;
  CollectDescendants(out, includeInactive);
  return out;
}

Component* SceneObject::AddComponent(const TypeInfo& type) { return Attach(type.create(), &type); }

Component* SceneObject::Attach(std::unique_ptr<Component> component, const TypeInfo* type) {
  Component* raw = component.get();
  raw->object_ = this;
  raw->type_ = type;
  components_.push_back(std::move(component));
  // Owner and type are set before the scene hears of the component. While the scene is loading, no
  // activation is sent from here.
  scene_->Register(raw);
  if (!scene_->loading() && activeInHierarchy()) scene_->NotifyActivated(raw);
  return raw;
}

Component* SceneObject::GetComponent(std::string_view typeName) const {
  for (const auto& c : components_) {
    if (!c->destroyed_ && c->type_ && c->type_->name == typeName) return c.get();
  }
  return nullptr;
}

}  // namespace engine
