#pragma once

#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "race/Statistics.h"

// On the player's vehicle: turns the scene's "WaypointArrow" toward the next path node the
// racer has to reach, smoothly, and shows it only while the race is on.
class WaypointArrow : public engine::Component {
 public:
  engine::Ref<Statistics> _stats;
  engine::Ref<engine::SceneObject> waypointArrow;
  float rotateSpeed = 2;  // share of the remaining turn made per second
  bool show = true;

  static void Describe(engine::TypeBuilder<WaypointArrow>& type);

 protected:
  void OnStart() override;
  void OnUpdate() override;

 private:
  void PointAtNextNode(engine::SceneObject& arrow, const engine::SceneObject& node) const;
};
