#pragma once

#include "engine/core/Math.h"

namespace engine {
class Scene;
class SceneObject;
}  // namespace engine

// Roughly where the racers are, for a ray that only matters when it meets one (the slipstream's):
// each racer (a root object carrying Statistics) stands in a sphere about its root's position
// that holds every collider below it, active or not, however the racer is turned. The spheres
// are measured again whenever a component comes or goes or an object changes parents; in
// between, a racer's colliders are taken to keep their places on it, as the parts of one body
// do.
class RacerReach {
 public:
  // False when the ray from `origin` along `direction` for `length` metres passes outside the
  // sphere of every racer of `scene` but `self` (a root): a cast along it cannot hit a racer.
  static bool MayMeetRacer(const engine::Scene& scene, const engine::SceneObject& self, const engine::Vec3& origin,
                           const engine::Vec3& direction, float length);
  // The radius about `root`'s position that holds all the colliders at and below it, with room
  // for a cast's own tolerance; infinite when one of them is terrain.
  static float RadiusOf(const engine::SceneObject& root);
};
