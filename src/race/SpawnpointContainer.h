#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Reflection.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"

// Marks the parent object of the grid positions. The race manager takes the container's
// descendants as the grid, so `spawnpoints` is only a designer's list.
class SpawnpointContainer : public engine::Component {
 public:
  std::vector<engine::Ref<engine::SceneObject>> spawnpoints;
  engine::Color spawnpointColor{1, 0, 0, 0.5f};

  static void Describe(engine::TypeBuilder<SpawnpointContainer>& type);
};
