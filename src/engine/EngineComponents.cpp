#include "engine/EngineComponents.h"

#include "engine/core/Reflection.h"

namespace engine {

void RegisterEngineComponents() {
  [[maybe_unused]] Registry& registry = Registry::Global();
}

}  // namespace engine
