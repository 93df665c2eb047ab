#include "race/TrackBounds.h"

#include <algorithm>
#include <limits>

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "race/RaceManager.h"
#include "race/Statistics.h"

void TrackBounds::Describe(engine::TypeBuilder<TrackBounds>& type) {
  type.Field("fallDepth", &TrackBounds::fallDepth);
  type.Field("boundsDistance", &TrackBounds::boundsDistance);
}

bool TrackBounds::OutOfBounds(const Statistics& racer) const {
  const engine::Vec3 at = racer.transform().position();
  float lowest = std::numeric_limits<float>::max();
  float nearest = std::numeric_limits<float>::max();
  for (const engine::Ref<engine::SceneObject>& node : racer.path) {
    if (!node) continue;
    const engine::Vec3 p = node->transform().position();
    lowest = std::min(lowest, p.y);
    const float dx = p.x - at.x, dz = p.z - at.z;
    nearest = std::min(nearest, dx * dx + dz * dz);
  }
  if (lowest == std::numeric_limits<float>::max()) return false;  // no route to be off
  return at.y < lowest - fallDepth || nearest > boundsDistance * boundsDistance;
}

void TrackBounds::OnUpdate() {
  RaceManager* race = RaceManager::instance.get();
  if (!race || !race->raceStarted) return;
  for (Statistics* racer : scene().FindComponents<Statistics>()) {
    // A knocked-out racer keeps its collision-free layer, which a respawn would undo.
    if (racer->knockedOut || !racer->lastPassedNode || !OutOfBounds(*racer)) continue;
    race->RespawnRacer(&racer->object(), racer->lastPassedNode.get(), 3);
  }
}
