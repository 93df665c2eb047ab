#pragma once

// The engine's maths types. World space is y up, +z forward, +x right; angles in level data
// and in the Euler helpers are degrees, applied yaw (y), then pitch (x), then roll (z).

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

struct Color {
  float r = 1, g = 1, b = 1, a = 1;

  static constexpr Color White() { return {1, 1, 1, 1}; }
  static constexpr Color Black() { return {0, 0, 0, 1}; }
  static constexpr Color Red() { return {1, 0, 0, 1}; }
  static constexpr Color Green() { return {0, 1, 0, 1}; }
  static constexpr Color Yellow() { return {1, 0.92f, 0.016f, 1}; }
  static constexpr Color Clear() { return {0, 0, 0, 0}; }
  friend bool operator==(const Color&, const Color&) = default;
};

namespace math {

constexpr Vec3 kUp{0, 1, 0};
constexpr Vec3 kForward{0, 0, 1};
constexpr Vec3 kRight{1, 0, 0};

// Rotation from Euler angles in degrees: yaw about y, then pitch about x, then roll about z.
Quat FromEuler(const Vec3& degrees);
// The Euler angles in degrees (each 0..360) of a rotation, the inverse of FromEuler.
Vec3 ToEuler(const Quat& rotation);
// ToEuler(rotation).y, to the bit, without working out pitch and roll.
float ToEulerYaw(const Quat& rotation);
// ToEuler(rotation).z, to the bit, without working out the pitch.
float ToEulerRoll(const Quat& rotation);
// The rotation whose forward (+z) points along `direction`, with `up` as the up hint.
Quat LookRotation(const Vec3& direction, const Vec3& up = kUp);

}  // namespace math
}  // namespace engine
