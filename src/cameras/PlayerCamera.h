#pragma once

#include <vector>

#include "cameras/CameraMode.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Reflection.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Rigidbody.h"

// Follows the player's vehicle: a damped chase view that can look left, right and back, fixed
// views at the vehicle's marker placements, and first-person views with a limited head turn
// that eases back to straight ahead when left alone. Player control writes the look flags and
// orbit axes and steps through the views.
class PlayerCamera : public engine::Component {
 public:
  CameraMode cameraMode = CameraMode::Chase;
  engine::Ref<engine::Rigidbody> rigid;
  engine::Ref<engine::SceneObject> target;
  float distance = 5;
  float height = 1.5f;
  float lookAtHeight = 0.5f;
  // Until the race starts the chase view stands this far back and high instead, looking over
  // the racer behind onto the player's bus and its marker; 0 keeps the chase view on the grid.
  float gridDistance = 0;
  float gridHeight = 0;
  float heightDamping = 5;
  float rotationDamping = 2.5f;
  float distanceZoomSpeed = 5;
  float distanceMultiplier = 0.05f;
  bool distanceBasedOnVelocity = true;
  float currentDistance = 0;
  float wantedRotationAngle = 0;
  float wantedHeight = 0;
  float currentRotationAngle = 45;
  float currentHeight = 0;
  engine::Quat currentRotation = engine::math::FromEuler({0, 45, 0});
  engine::Vec3 wantedPosition{0, 0, 0};
  engine::Vec3 velocityDir{0, 0, 0};
  bool lookLeft = false;
  bool lookRight = false;
  bool lookBack = false;
  float xSpeed = 100;
  float ySpeed = 100;
  float yMinLimit = -20;
  float yMaxLimit = 30;
  float xMinLimit = -60;
  float xMaxLimit = 60;
  float x = 0;
  float y = 0;
  bool allowOrbit = true;
  bool autoSnapRotation = true;
  float orbitX = 0;
  float orbitY = 0;
  float autoSnapTimer = 0;
  std::vector<engine::Ref<engine::SceneObject>> fixedCamPosition;
  int index = -1;

  // Shows the view for the current `index`; callers step `index` first.
  void CycleCameraPositions();
  // Steps to the next view.
  void SwitchCameras();
  static float ClampAngle(float angle, float min, float max);

  static void Describe(engine::TypeBuilder<PlayerCamera>& type);

 protected:
  void OnStart() override;
  void OnUpdate() override;
  void OnLateUpdate() override;

 private:
  void FindTarget();
  void CollectPlacements();
  void ChaseView(float dt);
  void FixedView();
  void FirstPersonView(float dt);
  engine::SceneObject* Placement() const;
};
