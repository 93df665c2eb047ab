#pragma once

#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"

// Orbits the showcased object on the menus under finger or mouse drag, with zoom; it eases
// toward the wanted angles and distance rather than jumping there.
class MenuCamera : public engine::Component {
 public:
  engine::Ref<engine::SceneObject> target;
  float zoomMultiplier = 8;
  float xSpeed = 120;
  float ySpeed = 120;
  float yMinLimit = -20;
  float yMaxLimit = 80;
  float distanceMin = 0.5f;
  float distanceMax = 15;
  float newDistance = 0;
  bool orbit = false;
  bool allowTouchOrbit = false;
  engine::Touch touch;
  bool canOrbit = false;
  float distance = 5;
  float x = 0;
  float y = 0;
  float velX = 0;
  float velY = 0;

  void SetValues(float yaw, float pitch);
  // Pointer enter / exit of a panel: no orbiting while dragging over it.
  void MouseOverRectTransform(bool value);
  static float ClampAngle(float angle, float min, float max);

  static void Describe(engine::TypeBuilder<MenuCamera>& type);

 protected:
  void OnStart() override;
  void OnUpdate() override;
  void OnLateUpdate() override;
};
