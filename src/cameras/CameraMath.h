#pragma once

#include <algorithm>
#include <cmath>

#include "engine/core/Math.h"
#include "engine/core/Transform.h"

// Small easing and angle helpers the camera behaviours share. Interpolation factors are
// clamped to 0..1, so a long frame lands on the goal instead of overshooting it.
namespace camera_math {

inline float Clamp01(float t) { return std::clamp(t, 0.0f, 1.0f); }

inline float Lerp(float from, float to, float t) { return from + (to - from) * Clamp01(t); }

// The signed difference from `from` to `to` along the shorter arc, in -180..180.
inline float DeltaAngle(float from, float to) {
  float delta = std::fmod(to - from, 360.0f);
  if (delta < 0) delta += 360.0f;
  if (delta > 180.0f) delta -= 360.0f;
  return delta;
}

inline float LerpAngle(float from, float to, float t) { return from + DeltaAngle(from, to) * Clamp01(t); }

inline engine::Quat YawRotation(float degrees) { return engine::math::FromEuler({0, degrees, 0}); }

// The heading (rotation about the vertical axis, degrees, 0..360) of a rotation. A view that
// looks straight up or down has no heading of its forward, so the top of its picture (its up)
// gives it instead: that is what a downward minimap camera shows as "ahead".
inline float Yaw(const engine::Quat& rotation) {
  const engine::Vec3 forward = rotation * engine::math::kForward;
  engine::Vec3 heading = forward;
  if (std::abs(forward.y) > 0.999f) {
    const engine::Vec3 up = rotation * engine::math::kUp;
    heading = forward.y < 0 ? up : -up;
  }
  float yaw = glm::degrees(std::atan2(heading.x, heading.z));
  if (yaw < 0) yaw += 360.0f;
  return yaw;
}

// Turns an object about the vertical axis through `pivot`: its position and orientation both.
inline void RotateAround(engine::Transform& transform, const engine::Vec3& pivot, float degrees) {
  const engine::Quat turn = YawRotation(degrees);
  transform.SetPositionAndRotation(pivot + turn * (transform.position() - pivot), turn * transform.rotation());
}

}  // namespace camera_math
