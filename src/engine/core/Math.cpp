/*
 * Converts between quaternions and Euler angles in degrees, and builds a rotation that faces a
 * direction. FromEuler's multiplication order and the matrix elements read by the extraction
 * functions describe one convention, so they must change together.
 */
#include "engine/core/Math.h"

#include <cmath>

#include <glm/gtx/euler_angles.hpp>

namespace engine::math {

Quat FromEuler(const Vec3& degrees) {
  const Vec3 r = glm::radians(degrees);
  // The rightmost factor acts on a vector first, so a point is rolled, then pitched, then yawed
  // about the fixed axes.
  return glm::angleAxis(r.y, kUp) * glm::angleAxis(r.x, kRight) * glm::angleAxis(r.z, kForward);
}

namespace {

float WrapDegrees(float radians) {
  float deg = glm::degrees(radians);
  deg = std::fmod(deg, 360.0f);
  // fmod keeps the sign: -450 becomes -90, and this turns it into 270.
  if (deg < 0) deg += 360.0f;
  return deg;
}

}  // namespace

Vec3 ToEuler(const Quat& rotation) {
  float yaw = 0, pitch = 0, roll = 0;
  glm::extractEulerAngleYXZ(glm::mat4_cast(glm::normalize(rotation)), yaw, pitch, roll);
  return {WrapDegrees(pitch), WrapDegrees(yaw), WrapDegrees(roll)};
}

float ToEulerYaw(const Quat& rotation) {
  // The yaw of the YXZ extraction above reads the matrix's third column alone.
  const glm::mat4 m = glm::mat4_cast(glm::normalize(rotation));
  return WrapDegrees(std::atan2(m[2][0], m[2][2]));
}

float ToEulerRoll(const Quat& rotation) {
  // The roll of the YXZ extraction above needs the yaw's sine and cosine, not the pitch.
  const glm::mat4 m = glm::mat4_cast(glm::normalize(rotation));
  const float yaw = std::atan2(m[2][0], m[2][2]);
  const float s = std::sin(yaw);
  const float c = std::cos(yaw);
  return WrapDegrees(std::atan2(s * m[1][2] - c * m[1][0], c * m[0][0] - s * m[0][2]));
}

Quat LookRotation(const Vec3& direction, const Vec3& up) {
  const float length = glm::length(direction);
  if (length < 1e-6f) return Quat(1, 0, 0, 0);
  const Vec3 forward = direction / length;
  Vec3 hint = up;
  // A hint parallel to forward would make the cross product zero. Looking straight up with kUp,
  // forward.y is 1, so kForward takes over.
  if (std::abs(glm::dot(glm::normalize(hint), forward)) > 0.9999f) hint = std::abs(forward.y) < 0.9f ? kUp : kForward;
  const Vec3 right = glm::normalize(glm::cross(hint, forward));
  const Vec3 realUp = glm::cross(forward, right);
  glm::mat3 basis(right, realUp, forward);
  return glm::normalize(glm::quat_cast(basis));
}

}  // namespace engine::math
