/*
 * Forwards a component's requests for sequences and delayed calls to its object's scene, passing
 * itself as the owner, and handles switching it on and off. All but TypeName need the owning
 * object to be set.
 */
#include "engine/core/Component.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"

namespace engine {

Transform& Component::transform() const { return object_->transform(); }
Scene& Component::scene() const { return object_->scene(); }

std::string Component::TypeName() const {
  if (type_) return type_->name;
  int status = 0;
  // __cxa_demangle returns a malloc'ed buffer, so it must go back through free, not delete.
  std::unique_ptr<char, void (*)(void*)> demangled(
      abi::__cxa_demangle(typeid(*this).name(), nullptr, nullptr, &status), std::free);
  return status == 0 && demangled ? demangled.get() : typeid(*this).name();
}

bool Component::isActiveAndEnabled() const {
  return enabled_ && !destroyed_ && object_->activeInHierarchy();
}

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // The flag is already stored, but no hook runs while the object is inactive or the component
  // destroyed.
  if (!object_->activeInHierarchy() || destroyed_) return;
  if (enabled) {
    object_->scene().NotifyActivated(this);
  } else if (enabledCalled_) {
    // Cleared before the hook, so a nested SetEnabled inside OnDisable cannot run OnDisable twice.
    enabledCalled_ = false;
    OnDisable();
  }
}

SequenceId Component::StartSequence(Sequence sequence) { return object_->scene().AddSequence(this, std::move(sequence)); }
void Component::StopSequence(SequenceId id) { object_->scene().StopSequence(this, id); }
void Component::StopAllSequences() { object_->scene().StopSequences(this); }

void Component::Invoke(std::string_view method, float delay) {
  object_->scene().AddInvocation(this, method, delay, -1);
}

void Component::InvokeRepeating(std::string_view method, float delay, float repeatRate) {
  object_->scene().AddInvocation(this, method, delay, repeatRate);
}

// The flag selects every invocation; the overload below passes false and a name.
void Component::CancelInvoke() { object_->scene().CancelInvocations(this, {}, true); }
void Component::CancelInvoke(std::string_view method) { object_->scene().CancelInvocations(this, method, false); }
bool Component::IsInvoking(std::string_view method) const { return object_->scene().HasInvocation(this, method); }

}  // namespace engine
