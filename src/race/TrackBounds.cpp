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

// Off the route is "below the lowest node by more than fallDepth, or farther than
// boundsDistance from the nearest node", that is: every node is too high above the racer, or
// every node is too far. One node that is neither settles it, and on the road the node found
// last time is almost always that node, so the search starts there and usually ends at once.
bool TrackBounds::OutOfBounds(const Statistics& racer) const {
  const std::vector<engine::Ref<engine::SceneObject>>& path = racer.path;
  const size_t count = path.size();
  if (count == 0) return false;
  const engine::Vec3 at = racer.transform().position();
  const float reach = boundsDistance * boundsDistance;
  size_t& start = lastNear_[&racer];
  if (start >= count) start = 0;
  bool anyNode = false, allAbove = true, allFar = true;
  for (size_t k = 0; k < count; ++k) {
    const size_t index = start + k < count ? start + k : start + k - count;
    const engine::SceneObject* node = path[index].get();
    if (!node) continue;
    anyNode = true;
    const engine::Vec3 p = node->transform().position();
    const bool above = at.y < p.y - fallDepth;
    const float dx = p.x - at.x, dz = p.z - at.z;
    const bool far = !(dx * dx + dz * dz <= reach);
    allAbove = allAbove && above;
    allFar = allFar && far;
    if (!above && !far) {
      start = index;
      return false;
    }
  }
  return anyNode && (allAbove || allFar);
}

void TrackBounds::OnUpdate() {
  RaceManager* race = RaceManager::instance.get();
  if (!race || !race->raceStarted) return;
  // Every racer of the scene, found again only when components come or go; those on active
  // objects are the ones watched this frame.
  if (racersAt_ != engine::Scene::componentsRevision()) {
    racers_ = scene().FindComponents<Statistics>(true);
    racersAt_ = engine::Scene::componentsRevision();
  }
  active_.clear();
  for (Statistics* racer : racers_) {
    if (engine::IsLiveOnActiveObject(racer)) active_.push_back(racer);
  }
  for (Statistics* racer : active_) {
    // A knocked-out racer keeps its collision-free layer, which a respawn would undo.
    if (racer->knockedOut || !racer->lastPassedNode || !OutOfBounds(*racer)) continue;
    race->RespawnRacer(&racer->object(), racer->lastPassedNode.get(), 3);
  }
}
