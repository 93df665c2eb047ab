/*
 * Keeps two sets of values: the goals velX, velY and newDistance, which input changes, and x, y
 * and distance, which ease toward them. OnUpdate decides whether a drag is in progress, and
 * OnLateUpdate applies it, eases and places the camera around the target. Since the pose is
 * rebuilt from these values each frame, moving the transform from elsewhere does not last.
 */
#include "cameras/MenuCamera.h"

#include <algorithm>

#include "cameras/CameraMath.h"
#include "cameras/PlayerCamera.h"
#include "engine/core/Time.h"

using camera_math::Lerp;

void MenuCamera::OnStart() {
  canOrbit = true;
  // Starting the goal at the current distance keeps the camera from zooming by itself on opening.
  newDistance = distance;
  // The opening view: a little from the left and above.
  velX = -4;
  velY = 18;
  // This replaces a value assigned in the scene, so mouse orbiting needs the flag cleared after
  // the start.
  allowTouchOrbit = true;
}

void MenuCamera::OnUpdate() {
  // "Fire2" is the right mouse button; the binding table has no entry of that name.
  orbit = allowTouchOrbit ? engine::Input::touchCount() == 1 : engine::Input::GetMouseButton(1);
}

void MenuCamera::OnLateUpdate() {
  if (!target) return;
  const float dt = engine::Time::deltaTime();
  if (canOrbit && orbit) {
    if (allowTouchOrbit) {
      // `orbit` was read in the update; the touch mode may have changed since.
      if (engine::Input::touchCount() > 0) {
        touch = engine::Input::touches().front();
        if (touch.phase == engine::TouchPhase::Moved) {
          // With xSpeed at 120, a movement of 10 adds 24 degrees to the goal.
          velX += touch.deltaPosition.x * xSpeed * 0.02f;
          velY -= touch.deltaPosition.y * ySpeed * 0.02f;
        }
      }
    } else {
      velX += engine::Input::GetAxis("Mouse X") * xSpeed * 0.02f;
      velY -= engine::Input::GetAxis("Mouse Y") * ySpeed * 0.02f;
    }
  }
  y = Lerp(y, velY, dt);
  x = Lerp(x, velX, dt);
  y = ClampAngle(y, yMinLimit, yMaxLimit);
  // The goal is limited as well as the eased angle; otherwise a drag beyond the limit would pile
  // up and have to be undone before the view moved back.
  velY = ClampAngle(velY, yMinLimit, yMaxLimit);

  const engine::Quat rotation = engine::math::FromEuler({y, x, 0});
  newDistance = std::clamp(newDistance, distanceMin, distanceMax);
  newDistance -= engine::Input::GetAxis("Mouse ScrollWheel") * zoomMultiplier;
  distance = Lerp(distance, newDistance, dt);

  transform().SetPositionAndRotation(target->transform().position() + rotation * engine::Vec3(0, 0, -distance), rotation);
}

// Sets the goals alone, so the camera glides to the new angles; the next late update brings the
// pitch within its limits.
void MenuCamera::SetValues(float yaw, float pitch) {
  velX = yaw;
  velY = pitch;
}

// True permits orbiting and false blocks it; easing and zoom go on either way.
void MenuCamera::MouseOverRectTransform(bool value) { canOrbit = value; }

float MenuCamera::ClampAngle(float angle, float min, float max) { return PlayerCamera::ClampAngle(angle, min, max); }

void MenuCamera::Describe(engine::TypeBuilder<MenuCamera>& type) {
  type.Field("target", &MenuCamera::target);
  type.Field("zoomMultiplier", &MenuCamera::zoomMultiplier);
  type.Field("xSpeed", &MenuCamera::xSpeed);
  type.Field("ySpeed", &MenuCamera::ySpeed);
  type.Field("yMinLimit", &MenuCamera::yMinLimit);
  type.Field("yMaxLimit", &MenuCamera::yMaxLimit);
  type.Field("distanceMin", &MenuCamera::distanceMin);
  type.Field("distanceMax", &MenuCamera::distanceMax);
  type.Field("newDistance", &MenuCamera::newDistance);
  type.Field("orbit", &MenuCamera::orbit);
  type.Field("allowTouchOrbit", &MenuCamera::allowTouchOrbit);
  type.Field("canOrbit", &MenuCamera::canOrbit);
  type.Field("distance", &MenuCamera::distance);
  type.Field("x", &MenuCamera::x);
  type.Field("y", &MenuCamera::y);
  type.Field("velX", &MenuCamera::velX);
  type.Field("velY", &MenuCamera::velY);
  type.Method("MouseOverRectTransform", &MenuCamera::MouseOverRectTransform);
}
