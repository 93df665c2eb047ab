#include "engine/core/Scene.h"

#include <algorithm>
#include <unordered_set>

#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/Time.h"

namespace engine {
namespace {

unsigned long long nextComponentSequence = 0;
SequenceId nextSequenceId = 0;

int OrderOf(const Component* c) { return c->type() ? c->type()->order : 0; }

}  // namespace

// Update order is part of determinism: type order first, then the order of registration.
static bool RunsBefore(const Component* a, const Component* b, unsigned long long sa, unsigned long long sb) {
  const int oa = OrderOf(a), ob = OrderOf(b);
  return oa != ob ? oa < ob : sa < sb;
}

bool IsLiveOnActiveObject(const Component* component) {
  return component && !component->destroyed() && !component->object().IsDestroyed() && component->object().activeInHierarchy();
}

Scene::Scene(std::string name, int buildIndex) : name_(std::move(name)), buildIndex_(buildIndex) {}

Scene::~Scene() {
  // Sequences hold frames that point into components: end them first.
  sequences_.clear();
  invocations_.clear();
  systems_.clear();
  objects_.clear();
}

SceneObject* Scene::CreateObject(std::string name, SceneObject* parent) {
  auto object = std::make_unique<SceneObject>(*this, std::move(name));
  SceneObject* raw = object.get();
  objects_.push_back(std::move(object));
  raw->parent_ = parent;
  raw->RefreshActiveInHierarchy();
  (parent ? parent->children_ : roots_).push_back(raw);
  return raw;
}

void Scene::Destroy(SceneObject* object) {
  if (!object || object->destroyed_) return;
  ComponentsChanged();
  std::vector<SceneObject*> subtree{object};
  object->CollectSubtree(subtree);
  for (SceneObject* o : subtree) {
    o->destroyed_ = true;
    for (auto& c : o->components_) StopSequences(c.get());
  }
  destroyObjects_.push_back(object);
}

void Scene::Destroy(Component* component) {
  if (!component || component->destroyed_) return;
  ComponentsChanged();
  StopSequences(component);
  destroyComponents_.push_back(component);
  component->destroyed_ = true;
}

namespace {

// The first object in hierarchy order, from `object` (live and active) down, that matches;
// inactive subtrees are skipped whole, since nothing below them is active.
template <class Match>
SceneObject* FirstActive(SceneObject* object, const Match& match) {
  if (match(*object)) return object;
  for (SceneObject* child : object->children()) {
    if (child->IsDestroyed() || !child->activeSelf()) continue;
    if (SceneObject* found = FirstActive(child, match)) return found;
  }
  return nullptr;
}

}  // namespace

SceneObject* Scene::FindWithTag(std::string_view tag) const {
  for (SceneObject* root : roots_) {
    if (root->destroyed_ || !root->active_) continue;
    if (SceneObject* o = FirstActive(root, [tag](const SceneObject& candidate) { return candidate.tag == tag; })) return o;
  }
  return nullptr;
}

std::vector<SceneObject*> Scene::FindAllWithTag(std::string_view tag) const {
  std::vector<SceneObject*> all, found;
  CollectAll(all);
  for (SceneObject* o : all) {
    if (o->tag == tag && o->activeInHierarchy()) found.push_back(o);
  }
  return found;
}

SceneObject* Scene::Find(std::string_view nameOrPath) const {
  if (nameOrPath.find('/') != std::string_view::npos) {
    SceneObject* o = FindPath(nameOrPath);
    return o && o->activeInHierarchy() ? o : nullptr;
  }
  for (SceneObject* root : roots_) {
    if (root->destroyed_ || !root->active_) continue;
    if (SceneObject* o = FirstActive(root, [nameOrPath](const SceneObject& candidate) { return candidate.name == nameOrPath; })) return o;
  }
  return nullptr;
}

SceneObject* Scene::FindPath(std::string_view path) const {
  while (path.starts_with('/')) path.remove_prefix(1);
  const size_t slash = path.find('/');
  const std::string_view first = path.substr(0, slash);
  for (SceneObject* root : roots_) {
    if (root->destroyed_ || root->name != first) continue;
    if (slash == std::string_view::npos) return root;
    if (SceneObject* found = root->Find(path.substr(slash + 1))) return found;
  }
  return nullptr;
}

void Scene::CollectAll(std::vector<SceneObject*>& out) const {
  for (SceneObject* root : roots_) {
    if (root->destroyed_) continue;
    out.push_back(root);
    root->CollectDescendants(out, true);
  }
}

// ---------------------------------------------------------------------------------------
// Lifecycle

void Scene::Register(Component* component) {
  component->sequence_ = nextComponentSequence++;
  added_.push_back(component);
  ComponentsChanged();
}

void Scene::MergeAdded() {
  if (added_.empty()) return;
  ComponentsChanged();  // the update order of the new components is settled
  for (Component* c : added_) {
    auto at = std::upper_bound(components_.begin(), components_.end(), c, [](const Component* a, const Component* b) {
      return RunsBefore(a, b, a->sequence_, b->sequence_);
    });
    components_.insert(at, c);
    c->inUpdateOrder_ = true;
  }
  added_.clear();
  passListsStale_ = true;
}

void Scene::NotifyActivated(Component* c) {
  Wake(c);
  if (c->destroyed_ || loadDepth_ > 0) return;  // a load runs creation once it is complete
  if (!c->created_) {
    c->created_ = true;
    c->OnCreate();
  }
  if (c->enabled_ && !c->enabledCalled_ && !c->destroyed_ && c->object_->activeInHierarchy()) {
    c->enabledCalled_ = true;
    c->OnEnable();
    if (!c->started_) pendingStart_.emplace_back(c);
  }
}

void Scene::NotifyDeactivated(Component* c) {
  StopSequences(c);
  if (c->enabledCalled_) {
    c->enabledCalled_ = false;
    c->OnDisable();
  }
}

void Scene::ActivateTree(SceneObject* object) {
  if (!object->active_ || object->destroyed_) return;
  // Components added while these hooks run get their own calls when attached.
  const size_t count = object->components_.size();
  for (size_t k = 0; k < count && k < object->components_.size(); ++k) {
    NotifyActivated(object->components_[k].get());
  }
  const std::vector<SceneObject*> children = object->children_;
  for (SceneObject* child : children) ActivateTree(child);
}

void Scene::DeactivateTree(SceneObject* object) {
  if (!object->active_) return;
  for (auto& c : object->components_) NotifyDeactivated(c.get());
  const std::vector<SceneObject*> children = object->children_;
  for (SceneObject* child : children) DeactivateTree(child);
}

void Scene::EndLoad(const std::vector<SceneObject*>& newRoots) {
  if (loadDepth_ > 0) --loadDepth_;
  if (loadDepth_ > 0) return;
  for (SceneObject* root : newRoots) {
    if (root->activeInHierarchy()) ActivateTree(root);
  }
}

void Scene::RunPendingStarts() {
  MergeAdded();
  // Starting may create more components (spawning racers); they start in the same pass.
  for (int round = 0; round < 64 && !pendingStart_.empty(); ++round) {
    std::vector<Ref<Component>> batch;
    batch.swap(pendingStart_);
    std::stable_sort(batch.begin(), batch.end(), [](const Ref<Component>& a, const Ref<Component>& b) {
      const Component* ca = a.get();
      const Component* cb = b.get();
      if (!ca || !cb) return ca != nullptr && cb == nullptr;
      return RunsBefore(ca, cb, ca->sequence_, cb->sequence_);
    });
    std::vector<Ref<Component>> waiting;
    for (Ref<Component>& ref : batch) {
      Component* c = ref.get();
      if (!c || c->destroyed_ || c->started_) continue;
      if (!c->isActiveAndEnabled()) continue;  // queued again when it is enabled
      c->started_ = true;
      Wake(c);
      c->OnStart();
    }
    MergeAdded();
  }
}

// A pass visits, in update order, every started component that is active and enabled at the
// moment its turn comes, as a walk over the whole update order would, but it walks only the
// pass's list: components that were running when last seen and may have the hook. Whatever
// starts, is enabled or is activated joins the lists at once (Wake), also during a pass, where
// it runs in its turn if that is still to come. Components added during the pass wait for
// the next one (they join the update order at its start); one disabled, deactivated or
// destroyed during the pass is skipped from then on. Those seen not running, or without the
// hook, leave the list at the end of the pass.
bool Scene::Running(const Component* c) {
  return c->started_ && c->enabled_ && !c->destroyed_ && c->object_->activeInHierarchy();
}

template <class Hook>
void Scene::ForEachRunning(HookPass pass, Hook hook) {
  MergeAdded();
  if (passListsStale_) RebuildPassLists();
  std::vector<Component*>& list = passLists_[pass];
  const unsigned char bit = static_cast<unsigned char>(1u << pass);
  bool prune = false;
  walking_ = pass;
  walkEnd_ = list.size();
  for (walkAt_ = 0; walkAt_ < walkEnd_; ++walkAt_) {
    Component* c = list[walkAt_];
    if (!Running(c)) {
      prune = true;
      continue;
    }
    hook(c);
    prune |= (c->hookless_ & bit) != 0;
  }
  walking_ = kNoPass;
  // Nothing frees a component during a pass, so every entry is still alive here.
  if (prune) {
    std::erase_if(list, [bit](Component* c) {
      if (!(c->hookless_ & bit) && Running(c)) return false;
      c->inPasses_ &= static_cast<unsigned char>(~bit);
      return true;
    });
  }
}

void Scene::RebuildPassLists() {
  static_assert(Component::kNoPhysicsStep == 1u << kPhysicsStepPass && Component::kNoUpdate == 1u << kUpdatePass &&
                Component::kNoLateUpdate == 1u << kLatePass);
  for (auto& list : passLists_) list.clear();
  for (Component* c : components_) {
    c->inPasses_ = 0;
    if (!Running(c)) continue;
    for (int pass = 0; pass < kPassCount; ++pass) {
      const unsigned char bit = static_cast<unsigned char>(1u << pass);
      if (c->hookless_ & bit) continue;
      passLists_[pass].push_back(c);
      c->inPasses_ |= bit;
    }
  }
  passListsStale_ = false;
}

void Scene::Wake(Component* c) {
  // Stale lists are rebuilt from the update order before the next pass; a component not yet
  // merged into that order joins it at the next pass's start.
  if (passListsStale_ || !c->inUpdateOrder_ || !Running(c)) return;
  for (int pass = 0; pass < kPassCount; ++pass) {
    const unsigned char bit = static_cast<unsigned char>(1u << pass);
    if ((c->hookless_ | c->inPasses_) & bit) continue;
    std::vector<Component*>& list = passLists_[pass];
    const auto at = std::upper_bound(list.begin(), list.end(), c, [](const Component* a, const Component* b) {
      return RunsBefore(a, b, a->sequence_, b->sequence_);
    });
    const size_t index = static_cast<size_t>(at - list.begin());
    list.insert(at, c);
    c->inPasses_ |= bit;
    if (walking_ == pass) {
      // The pass under way goes on from where it was; an entry before that had its turn.
      if (index <= walkAt_) ++walkAt_;
      ++walkEnd_;
    }
  }
}

void Scene::RunPhysicsStep() {
  ForEachRunning(kPhysicsStepPass, [](Component* c) { c->OnPhysicsStep(); });
  for (auto& system : systems_) system->StepPhysics(Time::kPhysicsStep);
  for (auto& system : systems_) system->DeliverContacts();
}

void Scene::RunUpdate() {
  ForEachRunning(kUpdatePass, [](Component* c) { c->OnUpdate(); });
}

void Scene::RunLateUpdate() {
  ForEachRunning(kLatePass, [](Component* c) { c->OnLateUpdate(); });
}

void Scene::EndFrame() {
  for (auto& system : systems_) system->EndFrame();
  FlushDestroyed();
}

// ---------------------------------------------------------------------------------------
// Timed sequences and delayed calls

SequenceId Scene::AddSequence(Component* owner, Sequence sequence) {
  if (!owner || owner->destroyed_ || !owner->object_->activeInHierarchy()) {
    Log::Warning("A timed sequence cannot start on an inactive object ('" + (owner ? owner->object_->name : std::string()) + "')");
    return 0;
  }
  const SequenceId id = ++nextSequenceId;
  sequences_.push_back(RunningSequence{id, owner, std::move(sequence)});
  // Run at once up to the first wait; the element stays put in the deque while it runs.
  RunningSequence& entry = sequences_.back();
  entry.sequence.Begin();
  return id;
}

void Scene::StopSequence(Component* owner, SequenceId id) {
  for (RunningSequence& s : sequences_) {
    if (s.owner == owner && s.id == id) s.owner = nullptr;
  }
}

void Scene::StopSequences(Component* owner) {
  for (RunningSequence& s : sequences_) {
    if (s.owner == owner) s.owner = nullptr;
  }
}

void Scene::AddInvocation(Component* owner, std::string_view method, float delay, float repeatRate) {
  const MethodInfo* info = owner->type() ? owner->type()->FindMethod(method) : nullptr;
  if (!info || info->argument != ArgumentKind::None) {
    Log::Error("Cannot call '" + std::string(method) + "' on " + owner->TypeName() + " of '" + owner->object().name +
               "' by name: no such method without arguments");
    return;
  }
  invocations_.push_back(Invocation{owner, info, Time::timeAsDouble() + std::max(0.0f, delay), repeatRate, false});
}

void Scene::CancelInvocations(Component* owner, std::string_view method, bool all) {
  for (Invocation& inv : invocations_) {
    if (inv.target.get() == owner && (all || inv.method->name == method)) inv.cancelled = true;
  }
}

bool Scene::HasInvocation(const Component* owner, std::string_view method) const {
  return std::any_of(invocations_.begin(), invocations_.end(), [&](const Invocation& inv) {
    return !inv.cancelled && inv.target.get() == owner && inv.method->name == method;
  });
}

void Scene::RunSequencesAndInvokes() {
  const size_t count = sequences_.size();
  for (size_t k = 0; k < count; ++k) {
    RunningSequence& s = sequences_[k];
    if (!s.owner) continue;
    if (s.sequence.Advance()) s.owner = nullptr;
  }
  // Finished and stopped sequences are freed here, never while one of them runs.
  std::erase_if(sequences_, [](const RunningSequence& s) { return s.owner == nullptr; });

  const double now = Time::timeAsDouble();
  const size_t invokeCount = invocations_.size();
  for (size_t k = 0; k < invokeCount; ++k) {
    if (invocations_[k].cancelled || invocations_[k].due > now + 1e-6) continue;
    Component* target = invocations_[k].target.get();
    if (!target || target->destroyed_) {
      invocations_[k].cancelled = true;
      continue;
    }
    const MethodInfo* method = invocations_[k].method;
    if (invocations_[k].repeatRate > 0) {
      invocations_[k].due += invocations_[k].repeatRate;
    } else {
      invocations_[k].cancelled = true;
    }
    method->call(*target, MethodArgument{});  // may add invocations: index access only
  }
  std::erase_if(invocations_, [](const Invocation& inv) { return inv.cancelled; });
}

// ---------------------------------------------------------------------------------------
// Destruction and moving between scenes

void Scene::FlushDestroyed() {
  // Destroy hooks may destroy more; what they destroy waits for the next round, so each round
  // frees exactly what it called the hooks for.
  for (int round = 0; round < 16 && (!destroyObjects_.empty() || !destroyComponents_.empty()); ++round) {
    ComponentsChanged();
    std::vector<Component*> components;
    components.swap(destroyComponents_);
    for (Component* c : components) {
      if (c->enabledCalled_) {
        c->enabledCalled_ = false;
        c->OnDisable();
      }
      if (c->created_) {
        c->created_ = false;
        c->OnDestroy();
      }
    }
    std::vector<SceneObject*> objects;
    objects.swap(destroyObjects_);
    std::vector<SceneObject*> doomed;
    for (SceneObject* o : objects) {
      doomed.push_back(o);
      o->CollectSubtree(doomed);
    }
    const std::unordered_set<const SceneObject*> doomedSet(doomed.begin(), doomed.end());
    for (SceneObject* o : doomed) {
      for (auto& c : o->components_) c->destroyed_ = true;
    }
    for (SceneObject* o : doomed) {
      for (auto& c : o->components_) {
        if (c->enabledCalled_) {
          c->enabledCalled_ = false;
          c->OnDisable();
        }
        if (c->created_) {
          c->created_ = false;
          c->OnDestroy();
        }
      }
    }
    // Forget the dead in every list, then free them.
    const std::unordered_set<const Component*> goneComponents(components.begin(), components.end());
    auto gone = [&](const Component* c) { return goneComponents.count(c) > 0 || doomedSet.count(c->object_) > 0; };
    std::erase_if(components_, gone);
    std::erase_if(added_, gone);
    passListsStale_ = true;
    for (Component* c : components) {
      if (doomedSet.count(c->object_)) continue;  // goes with its object
      auto& list = c->object_->components_;
      std::erase_if(list, [c](const std::unique_ptr<Component>& owned) { return owned.get() == c; });
    }
    for (SceneObject* o : objects) Unlink(o);
    std::erase_if(objects_, [&](const std::unique_ptr<SceneObject>& o) { return doomedSet.count(o.get()) > 0; });
  }
}

void Scene::Unlink(SceneObject* object) {
  ComponentsChanged();
  auto& list = object->parent_ ? object->parent_->children_ : roots_;
  list.erase(std::remove(list.begin(), list.end(), object), list.end());
}

std::unique_ptr<SceneObject> Scene::Release(SceneObject* root, std::vector<std::unique_ptr<SceneObject>>& descendants) {
  std::vector<SceneObject*> subtree{root};
  root->CollectSubtree(subtree);
  std::unique_ptr<SceneObject> owned;
  for (auto& o : objects_) {
    if (!o) continue;
    if (o.get() == root) {
      owned = std::move(o);
    } else if (std::find(subtree.begin(), subtree.end(), o.get()) != subtree.end()) {
      descendants.push_back(std::move(o));
    }
  }
  std::erase(objects_, nullptr);
  Unlink(root);
  for (SceneObject* o : subtree) {
    for (auto& c : o->components_) {
      std::erase(components_, c.get());
      std::erase(added_, c.get());
      c->inUpdateOrder_ = false;
    }
  }
  passListsStale_ = true;
  for (RunningSequence& s : sequences_) {
    for (SceneObject* o : subtree) {
      for (auto& c : o->components_) {
        if (s.owner == c.get()) s.owner = nullptr;  // sequences do not follow into the new scene
      }
    }
  }
  return owned;
}

void Scene::Adopt(std::unique_ptr<SceneObject> root, std::vector<std::unique_ptr<SceneObject>> descendants) {
  std::vector<SceneObject*> subtree{root.get()};
  for (auto& d : descendants) subtree.push_back(d.get());
  for (SceneObject* o : subtree) {
    o->scene_ = this;
    for (auto& c : o->components_) {
      added_.push_back(c.get());
      if (c->enabledCalled_ && !c->started_) pendingStart_.emplace_back(c.get());
    }
  }
  ComponentsChanged();
  root->BecomeRoot();
  roots_.push_back(root.get());
  objects_.push_back(std::move(root));
  for (auto& d : descendants) objects_.push_back(std::move(d));
}

}  // namespace engine

#include "engine/core/LevelData.h"
#include "engine/core/Resources.h"

namespace engine {

SceneObject* Scene::Instantiate(const Template& original, const Vec3& position, const Quat& rotation,
                                SceneObject* parent) {
  try {
    return LevelData::Instantiate(*this, original, &position, &rotation, parent);
  } catch (const LevelDataError& e) {
    Log::Error(e.what());
    return nullptr;
  }
}

SceneObject* Scene::Instantiate(const SceneObject& original, const Vec3& position, const Quat& rotation,
                                SceneObject* parent) {
  try {
    return LevelData::Clone(*this, original, position, rotation, parent);
  } catch (const LevelDataError& e) {
    Log::Error(e.what());
    return nullptr;
  }
}

SceneObject* Scene::Instantiate(const Template& original, SceneObject* parent) {
  try {
    return LevelData::Instantiate(*this, original, nullptr, nullptr, parent);
  } catch (const LevelDataError& e) {
    Log::Error(e.what());
    return nullptr;
  }
}

}  // namespace engine
