/*
 * Finds the player when no target is set, then advances an angle and places the camera on a circle
 * around the target. At the default 5 degrees per second a full circle takes 72 seconds.
 */
#include "cameras/OrbitAroundCamera.h"

#include "cameras/CameraMath.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"

void OrbitAroundCamera::OnUpdate() {
  if (target) return;
  if (engine::SceneObject* player = scene().FindWithTag("Player")) target = player;
}

void OrbitAroundCamera::OnLateUpdate() {
  if (!target) return;
  x += engine::Time::unscaledDeltaTime() * rotateSpeed;
  const engine::Quat rotation = camera_math::YawRotation(x);
  const engine::Vec3 targetPosition = target->transform().position();
  engine::Transform& self = transform();
  self.SetPositionAndRotation(targetPosition + rotation * engine::Vec3(0, height, -distance), rotation);
  // The rotation set above has yaw alone; this tilts the view down to the target, by about 8
  // degrees at the default height 1 and distance 7.
  self.LookAt(targetPosition);
}

void OrbitAroundCamera::Describe(engine::TypeBuilder<OrbitAroundCamera>& type) {
  type.Field("target", &OrbitAroundCamera::target);
  type.Field("distance", &OrbitAroundCamera::distance);
  type.Field("height", &OrbitAroundCamera::height);
  type.Field("rotateSpeed", &OrbitAroundCamera::rotateSpeed);
  type.Field("x", &OrbitAroundCamera::x);
}
