#pragma once

#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"

// Circles the player's vehicle slowly, in real time, so it keeps turning while the game is
// paused.
class OrbitAroundCamera : public engine::Component {
 public:
  engine::Ref<engine::SceneObject> target;
  float distance = 7;
  float height = 1;
  float rotateSpeed = 5;  // degrees per second
  float x = 0;            // current angle, degrees

  static void Describe(engine::TypeBuilder<OrbitAroundCamera>& type);

 protected:
  void OnUpdate() override;
  void OnLateUpdate() override;
};
