/*
 * Steers a scene arrow from the racer's progress along its path. Start-up looks up the Statistics
 * beside this component and the arrow by name; each update then reads the current node and the
 * race state, settles whether the arrow is shown, and only then turns it. The arrow is a separate
 * scene object, so hiding it does not stop this component from updating and showing it again.
 */
#include "hud/WaypointArrow.h"

#include <algorithm>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/Math.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "race/RaceManager.h"

namespace {

// The arrow may wait hidden in the scene until a race shows it, so hidden ones count too.
engine::SceneObject* FindArrow(const engine::Scene& scene) {
  if (engine::SceneObject* shown = scene.Find("WaypointArrow")) return shown;
  // Walks each root and its descendants, passing over objects already destroyed, and takes the
  // first match.
  for (engine::SceneObject* root : scene.roots()) {
    if (root->IsDestroyed()) continue;
    if (root->name == "WaypointArrow") return root;
    for (engine::SceneObject* object : root->Descendants(true)) {
      if (object->name == "WaypointArrow" && !object->IsDestroyed()) return object;
    }
  }
  return nullptr;
}

}  // namespace

void WaypointArrow::OnStart() {
  _stats = GetComponent<Statistics>();
  waypointArrow = FindArrow(scene());
}

void WaypointArrow::OnUpdate() {
  engine::SceneObject* arrow = waypointArrow.get();
  const Statistics* stats = _stats.get();
  // With no path yet the arrow's visibility is left as it is.
  if (!arrow || !stats || stats->path.empty()) return;
  const RaceManager* manager = RaceManager::instance.get();
  const bool racing = manager && manager->raceStarted && !manager->raceCompleted;
  // A negative node number becomes a huge size_t here, fails the bounds test below and counts as
  // having no node.
  const size_t next = static_cast<size_t>(stats->currentNodeNumber);
  const engine::SceneObject* node = next < stats->path.size() ? stats->path[next].get() : nullptr;
  if (!show || !racing || !node) {
    // SetActive is called just on a change, not on each frame.
    if (arrow->activeSelf()) arrow->SetActive(false);
    return;
  }
  if (!arrow->activeSelf()) arrow->SetActive(true);
  PointAtNextNode(*arrow, *node);
}

void WaypointArrow::PointAtNextNode(engine::SceneObject& arrow, const engine::SceneObject& node) const {
  engine::Transform& pose = arrow.transform();
  const engine::Quat wanted = engine::math::LookRotation(node.transform().position() - pose.position());
  // At rotateSpeed 2 and a 0.02 s frame, t is 0.04, or 4% of the remaining turn. The clamp makes a
  // frame longer than half a second finish the turn instead of overshooting it.
  const float t = std::clamp(engine::Time::deltaTime() * rotateSpeed, 0.0f, 1.0f);
  const engine::Quat turned = glm::slerp(pose.rotation(), wanted, t);
  // Level, whatever the slope to the node: only the heading counts.
  pose.SetEulerAngles({0, engine::math::ToEuler(turned).y, 0});
}

void WaypointArrow::Describe(engine::TypeBuilder<WaypointArrow>& type) {
  type.Field("_stats", &WaypointArrow::_stats);
  type.Field("waypointArrow", &WaypointArrow::waypointArrow);
  type.Field("rotateSpeed", &WaypointArrow::rotateSpeed);
  type.Field("show", &WaypointArrow::show);
}
