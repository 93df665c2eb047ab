#include "GameComponents.h"

#include "engine/core/Reflection.h"

void RegisterGameComponents() {
  [[maybe_unused]] engine::Registry& registry = engine::Registry::Global();
}
