#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/Math.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "support/GameTest.h"

namespace cameras_test {

// Drives its object kinematically: straight ahead at `speed` and turning at `yawRate`, in
// the frame update, so the cameras see this frame's pose in their late update.
class Mover : public engine::Component {
 public:
  float speed = 0;    // metres per second
  float yawRate = 0;  // degrees per second

 protected:
  void OnUpdate() override {
    const float dt = engine::Time::deltaTime();
    engine::Transform& t = transform();
    t.localRotation = engine::math::FromEuler({0, yawRate * dt, 0}) * t.localRotation;
    t.localPosition += t.forward() * speed * dt;
  }
};

inline float Heading(const engine::Vec3& direction) {
  return glm::degrees(std::atan2(direction.x, direction.z));
}

// The signed difference between two headings, in -180..180.
inline float AngleBetween(float a, float b) {
  float d = std::fmod(b - a, 360.0f);
  if (d < -180) d += 360;
  if (d > 180) d -= 360;
  return d;
}

inline engine::Vec3 Horizontal(const engine::Vec3& v) { return {v.x, 0, v.z}; }

class CameraTest : public testing_support::GameTest {
 protected:
  engine::SceneObject* Vehicle(const engine::Vec3& position = {0, 0, 0}, float yaw = 0) {
    engine::SceneObject* vehicle = Create("Bus");
    vehicle->tag = "Player";
    vehicle->transform().localPosition = position;
    vehicle->transform().localRotation = engine::math::FromEuler({0, yaw, 0});
    return vehicle;
  }

  template <class Behaviour>
  Behaviour* CameraWith(const std::string& name = "Camera") {
    engine::SceneObject* object = Create(name);
    object->AddComponent<engine::Camera>();
    return object->AddComponent<Behaviour>();
  }

  static engine::Vec3 Position(const engine::Component* c) { return c->transform().position(); }
  static engine::Vec3 Forward(const engine::Component* c) { return c->transform().forward(); }
};

}  // namespace cameras_test
