#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <typeinfo>

#include "engine/core/Component.h"

namespace engine {

// Whether components are Ts, asking the language once for each type of component met: a
// search of the whole scene then asks a few dozen times instead of once for each component.
template <class T>
class TypeMatch {
 public:
  T* operator()(Component* c) {
    const std::type_info* type = &typeid(*c);
    Seen& seen = seen_[(reinterpret_cast<std::uintptr_t>(type) >> 4) % kSlots];
    if (seen.type != type) {
      seen.type = type;
      seen.matches = dynamic_cast<T*>(c) != nullptr;
    }
    if (!seen.matches) return nullptr;
    if constexpr (std::is_base_of_v<Component, T>) {
      return static_cast<T*>(c);
    } else {
      return dynamic_cast<T*>(c);  // an interface beside Component: its place varies by type
    }
  }

 private:
  static constexpr size_t kSlots = 64;
  struct Seen {
    const std::type_info* type = nullptr;
    bool matches = false;
  };
  Seen seen_[kSlots];
};

// The TypeMatch of a thread for one kind, kept: asking an object for its components of a kind
// every frame then asks the language about each type once per run, not once per call.
template <class T>
TypeMatch<T>& KeptTypeMatch() {
  thread_local TypeMatch<T> match;
  return match;
}

}  // namespace engine
