/*
 * Keeps a seated figure matched to its vehicle. The steering input read in each update shifts a
 * look target sideways, the IK callback hands that target and those for hands and feet to the rig,
 * and the late update copies finger rotations from reference hands. Controllers are searched for
 * once, at creation, so the figure must already hang below its vehicle by then unless they were
 * set beforehand. When nothing is drawn the seat, look and finger steps are skipped, but steer is
 * still refreshed.
 */
#include "vehicles/IKRacer.h"

#include <algorithm>
#include <vector>

#include "engine/core/Time.h"
#include "engine/render/Graphics.h"
#include "vehicles/Car_Controller.h"
#include "vehicles/Motorbike_Controller.h"

void IKRacer::Describe(engine::TypeBuilder<IKRacer>& type) {
  type.Field("animator", &IKRacer::animator);
  type.Field("enableIK", &IKRacer::enableIK);
  type.Field("car_controller", &IKRacer::car_controller);
  type.Field("bike_controller", &IKRacer::bike_controller);
  type.Field("rightHandTarget", &IKRacer::rightHandTarget);
  type.Field("leftHandTarget", &IKRacer::leftHandTarget);
  type.Field("leftFootTarget", &IKRacer::leftFootTarget);
  type.Field("rightFootTarget", &IKRacer::rightFootTarget);
  type.Field("driverLookTarget", &IKRacer::driverLookTarget);
  type.Field("seatPosition", &IKRacer::seatPosition);
  type.Field("leftHandRef", &IKRacer::leftHandRef);
  type.Field("rightHandRef", &IKRacer::rightHandRef);
  type.Field("initialDriverLookX", &IKRacer::initialDriverLookX);
  type.Field("steer", &IKRacer::steer);
}

void IKRacer::OnCreate() {
  if (!animator) animator = GetComponent<engine::HumanoidRig>();
  const engine::SceneObject* root = &object();
  while (root->parent()) root = root->parent();
  // References set beforehand are kept; otherwise the controllers are looked for only on the
  // topmost ancestor, not on objects in between.
  if (!car_controller) car_controller = root->GetComponent<Car_Controller>();
  if (!bike_controller) bike_controller = root->GetComponent<Motorbike_Controller>();
  if (driverLookTarget) initialDriverLookX = driverLookTarget->transform().localPosition.x;
}

void IKRacer::OnUpdate() {
  // A bike wins when both are found; with neither, steer keeps its last value.
  if (const Motorbike_Controller* bike = bike_controller.get()) {
    steer = bike->steerInput;
  } else if (const Car_Controller* car = car_controller.get()) {
    steer = car->steerInput;
  }
  // The figure is only there to be seen; a run that draws nothing leaves it be.
  if (engine::Graphics::drawsNothing()) return;
  transform().localPosition = seatPosition;
  if (!driverLookTarget) return;
  // The head follows the steering a little behind it.
  engine::Transform& look = driverLookTarget->transform();
  const engine::Vec3 at = look.localPosition;
  const engine::Vec3 toward{initialDriverLookX + steer, at.y, at.z};
  // Moves by three times the frame time as a share of the remaining gap: a 0.02 second frame
  // closes 6% of it. The cap of 1 stops a frame longer than a third of a second from overshooting.
  look.localPosition = at + (toward - at) * std::min(engine::Time::deltaTime() * 3, 1.0f);
}

void IKRacer::OnLateUpdate() {
  if (engine::Graphics::drawsNothing()) return;
  const engine::HumanoidRig* rig = animator.get();
  if (!rig || !leftHandRef || !rightHandRef) return;
  const engine::SceneObject* left = rig->EndBone(engine::AvatarIKGoal::LeftHand);
  const engine::SceneObject* right = rig->EndBone(engine::AvatarIKGoal::RightHand);
  if (!left || !right) return;
  // The left hand's finger count bounds both hands.
  const size_t count = left->Descendants().size();
  CopyFingers(left, leftHandRef.get(), count);
  CopyFingers(right, rightHandRef.get(), count);
}

void IKRacer::CopyFingers(const engine::SceneObject* hand, const engine::SceneObject* reference, size_t count) const {
  const std::vector<engine::SceneObject*> bones = hand->Descendants();
  const std::vector<engine::SceneObject*> shapes = reference->Descendants();
  // Bones are paired by their place in the two lists, so hand and reference need the same joint
  // order; the smallest of the three sizes keeps both indexes in range.
  for (size_t i = 0; i < std::min({count, bones.size(), shapes.size()}); ++i) {
    bones[i]->transform().localRotation = shapes[i]->transform().localRotation;
  }
}

void IKRacer::OnAnimatorIK(engine::HumanoidRig& rig) {
  using Goal = engine::AvatarIKGoal;
  if (!enableIK) {
    rig.SetIKPositionWeight(Goal::RightHand, 0);
    rig.SetIKRotationWeight(Goal::RightHand, 0);
    rig.SetLookAtWeight(0);
    return;
  }
  if (driverLookTarget) {
    rig.SetLookAtWeight(1);
    rig.SetLookAtPosition(driverLookTarget->transform().position());
  }
  auto hold = [&rig](Goal goal, const engine::SceneObject& target) {
    rig.SetIKPositionWeight(goal, 1);
    rig.SetIKRotationWeight(goal, 1);
    rig.SetIKPosition(goal, target.transform().position());
    rig.SetIKRotation(goal, target.transform().rotation());
  };
  // Hands are set as a pair, and feet likewise: with one target missing, neither goal of that pair
  // is touched here.
  if (rightHandTarget && leftHandTarget) {
    hold(Goal::RightHand, *rightHandTarget);
    hold(Goal::LeftHand, *leftHandTarget);
  }
  if (leftFootTarget && rightFootTarget) {
    hold(Goal::LeftFoot, *leftFootTarget);
    hold(Goal::RightFoot, *rightFootTarget);
  }
}
