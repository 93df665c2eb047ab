/*
 * Eases a spin rate, kept in x between frames, toward a goal set by a finger drag or by the idle
 * turn, then rotates the object around vehicleRoot by that amount.
 */
#include "cameras/CameraMove2.h"

#include <algorithm>

#include "cameras/CameraMath.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"

using camera_math::Lerp;

void CameraMove2::OnUpdate() {
  const float dt = engine::Time::deltaTime();
  engine::Camera* mainCamera = engine::Camera::main();
  if (engine::Input::touchCount() == 1) {
    // A single finger that rests without moving changes neither x nor the zoom, so the last spin
    // carries on.
    const engine::Touch& finger = engine::Input::touches().front();
    if (finger.phase == engine::TouchPhase::Moved) {
      x = Lerp(x, std::clamp(finger.deltaPosition.x, -2.0f, 2.0f) * cameraRotateSpeed, dt * 3);
      if (mainCamera) {
        const float fieldOfView = std::clamp(mainCamera->fieldOfView, 50.0f, 60.0f);
        mainCamera->fieldOfView = Lerp(fieldOfView, 50, dt);
      }
    }
  } else {
    // With the default speed of 5 the idle goal is 0.1 degrees per frame, against at most 10 for a
    // drag.
    x = Lerp(x, cameraRotateSpeed * 0.02f, dt * 3);
    if (mainCamera) mainCamera->fieldOfView = Lerp(mainCamera->fieldOfView, 60, dt);
  }
  // The spin is per frame by design: the turntable turns with the frame rate.
  if (vehicleRoot) camera_math::RotateAround(transform(), vehicleRoot->transform().position(), x);
}

void CameraMove2::Describe(engine::TypeBuilder<CameraMove2>& type) {
  type.Field("cameraRotateSpeed", &CameraMove2::cameraRotateSpeed);
  type.Field("vehicleRoot", &CameraMove2::vehicleRoot);
  type.Field("x", &CameraMove2::x);
}
