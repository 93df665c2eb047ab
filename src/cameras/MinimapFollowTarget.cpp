#include "cameras/MinimapFollowTarget.h"

#include "cameras/CameraMath.h"
#include "engine/core/Scene.h"

void MinimapFollowTarget::OnUpdate() {
  if (target) return;
  if (engine::SceneObject* player = scene().FindWithTag("Player")) target = player;
}

void MinimapFollowTarget::OnLateUpdate() {
  if (!target) return;
  engine::Transform& self = transform();
  const engine::Transform& followed = target->transform();
  if (followRotation) {
    // Only the heading changes: a camera looking down keeps looking down, and a vehicle that
    // pitches or rolls does not tip the map.
    const float turn = camera_math::Yaw(followed.rotation()) - camera_math::Yaw(self.rotation());
    self.SetRotation(camera_math::YawRotation(turn) * self.rotation());
  }
  if (followPosition) {
    const engine::Vec3 position = followed.position();
    self.SetPosition({position.x, height, position.z});
  }
}

void MinimapFollowTarget::Describe(engine::TypeBuilder<MinimapFollowTarget>& type) {
  type.Field("target", &MinimapFollowTarget::target);
  type.Field("height", &MinimapFollowTarget::height);
  type.Field("followPosition", &MinimapFollowTarget::followPosition);
  type.Field("followRotation", &MinimapFollowTarget::followRotation);
}
