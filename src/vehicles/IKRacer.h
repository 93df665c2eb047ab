#pragma once

#include "engine/animation/HumanoidRig.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflection.h"
#include "engine/core/SceneObject.h"

class Car_Controller;
class Motorbike_Controller;

// Sits the rider (or a bus's driver) on the vehicle: on the seat, hands on the grips or the
// wheel, feet on the pegs, head turning with the steering. The figure is a rig of jointed
// parts below the vehicle; this places its goals every frame.
class IKRacer : public engine::Component, public engine::IKListener {
 public:
  engine::Ref<engine::HumanoidRig> animator;
  bool enableIK = true;
  engine::Ref<Car_Controller> car_controller;
  engine::Ref<Motorbike_Controller> bike_controller;
  engine::Ref<engine::SceneObject> rightHandTarget, leftHandTarget, leftFootTarget, rightFootTarget;
  engine::Ref<engine::SceneObject> driverLookTarget;
  engine::Vec3 seatPosition{0, 0, 0};
  engine::Ref<engine::SceneObject> leftHandRef, rightHandRef;
  float initialDriverLookX = 0;
  float steer = 0;

  static void Describe(engine::TypeBuilder<IKRacer>& type);

  void OnAnimatorIK(engine::HumanoidRig& rig) override;

 protected:
  void OnCreate() override;
  void OnUpdate() override;
  void OnLateUpdate() override;

 private:
  void CopyFingers(const engine::SceneObject* hand, const engine::SceneObject* reference, size_t count) const;
};
