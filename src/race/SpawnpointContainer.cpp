/*
 * Registers the designer's spawnpoint list and its colour for reflection, nothing more.
 */
#include "race/SpawnpointContainer.h"

void SpawnpointContainer::Describe(engine::TypeBuilder<SpawnpointContainer>& type) {
  type.Field("spawnpoints", &SpawnpointContainer::spawnpoints);
  type.Field("spawnpointColor", &SpawnpointContainer::spawnpointColor);
}
