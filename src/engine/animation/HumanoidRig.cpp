/*
 * Poses a jointed figure by rotating its bones. On each late update, unless nothing is drawn, the
 * bones return to their remembered rotations, last frame's goals are cleared, enabled listeners on
 * the same object set new ones through the setters, and the solve applies them. Each limb is
 * solved for position first and end rotation second, with the head last. Because bones start from
 * the same rest pose every time, turns never pile up from one frame to the next.
 */
#include "engine/animation/HumanoidRig.h"

#include <algorithm>
#include <cmath>

#include <glm/gtx/quaternion.hpp>

#include "engine/core/Transform.h"
#include "engine/render/Graphics.h"

namespace engine {
namespace {

constexpr float kTiny = 1e-6f;

// The shortest turn taking direction `from` onto direction `to`.
Quat TurnBetween(const Vec3& from, const Vec3& to) {
  // A vector with almost no length has no direction, and dividing by it would put NaN into the
  // bone, so the answer is then the identity, no turn at all.
  const float a = glm::length(from), b = glm::length(to);
  if (a < kTiny || b < kTiny) return Quat(1, 0, 0, 0);
  return glm::rotation(from / a, to / b);
}

}  // namespace

void HumanoidRig::Describe(TypeBuilder<HumanoidRig>& type) {
  type.Field("head", &HumanoidRig::head);
  type.Field("leftUpperArm", &HumanoidRig::leftUpperArm);
  type.Field("leftLowerArm", &HumanoidRig::leftLowerArm);
  type.Field("leftHand", &HumanoidRig::leftHand);
  type.Field("rightUpperArm", &HumanoidRig::rightUpperArm);
  type.Field("rightLowerArm", &HumanoidRig::rightLowerArm);
  type.Field("rightHand", &HumanoidRig::rightHand);
  type.Field("leftUpperLeg", &HumanoidRig::leftUpperLeg);
  type.Field("leftLowerLeg", &HumanoidRig::leftLowerLeg);
  type.Field("leftFoot", &HumanoidRig::leftFoot);
  type.Field("rightUpperLeg", &HumanoidRig::rightUpperLeg);
  type.Field("rightLowerLeg", &HumanoidRig::rightLowerLeg);
  type.Field("rightFoot", &HumanoidRig::rightFoot);
}

void HumanoidRig::OnCreate() { RememberRestPose(); }

// A bone is remembered as it stands the first time the rig sees it.

void HumanoidRig::OnLateUpdate() {
  // A pose is only there to be seen: a run that draws nothing leaves the figure as built.
  if (Graphics::drawsNothing()) return;
  Pose();
}

// Runs on creation and again before every pose, so a bone assigned later is picked up too. A bone
// already in the list is never recorded again; otherwise last frame's solved pose would become its
// rest pose. Rotations alone are kept, since the solver changes nothing else.
void HumanoidRig::RememberRestPose() {
  for (const Ref<SceneObject>* bone : {&head, &leftUpperArm, &leftLowerArm, &leftHand, &rightUpperArm, &rightLowerArm,
                                       &rightHand, &leftUpperLeg, &leftLowerLeg, &leftFoot, &rightUpperLeg,
                                       &rightLowerLeg, &rightFoot}) {
    if (!*bone) continue;
    const bool known = std::any_of(rest_.begin(), rest_.end(), [&](const auto& r) { return r.first.get() == bone->get(); });
    if (!known) rest_.emplace_back(*bone, (*bone)->transform().localRotation);
  }
}

void HumanoidRig::ReturnToRestPose() {
  for (const auto& [bone, rotation] : rest_) {
    if (bone) bone->transform().localRotation = rotation;
  }
}

void HumanoidRig::Pose() {
  // New bones must be recorded before anything is turned, and the reset must come before the
  // listeners run, so that they see the rest pose when they read a bone.
  RememberRestPose();
  ReturnToRestPose();
  goals_ = {};
  lookWeight_ = 0;
  for (const auto& component : object().components()) {
    // IKListener is not itself a Component, so the cast finds the components that also implement
    // it; disabled ones set no goals.
    if (auto* listener = dynamic_cast<IKListener*>(component.get()); listener && component->enabled()) {
      listener->OnAnimatorIK(*this);
    }
  }
  Solve();
}

// The pointers lead to this rig's own fields, so a chain follows a reassigned bone but must not
// outlive the rig.
HumanoidRig::Chain HumanoidRig::ChainOf(AvatarIKGoal goal) const {
  switch (goal) {
    case AvatarIKGoal::LeftFoot: return {&leftUpperLeg, &leftLowerLeg, &leftFoot};
    case AvatarIKGoal::RightFoot: return {&rightUpperLeg, &rightLowerLeg, &rightFoot};
    case AvatarIKGoal::LeftHand: return {&leftUpperArm, &leftLowerArm, &leftHand};
    case AvatarIKGoal::RightHand: break;
  }
  return {&rightUpperArm, &rightLowerArm, &rightHand};
}

SceneObject* HumanoidRig::EndBone(AvatarIKGoal goal) const { return ChainOf(goal).end->get(); }

void HumanoidRig::Solve() {
  for (int g = 0; g < 4; ++g) {
    const Goal& goal = goals_[static_cast<size_t>(g)];
    const Chain chain = ChainOf(static_cast<AvatarIKGoal>(g));
    // A limb missing one bone is skipped whole, its rotation goal included.
    if (!*chain.upper || !*chain.lower || !*chain.end) continue;
    Transform& end = (*chain.end)->transform();
    // The weight blends from where the end bone stands now: 0.5 aims halfway to the goal, and
    // anything above 1 counts as 1. Position goes before rotation because turning the upper bones
    // carries the end bone along and would spoil a rotation set earlier.
    if (goal.positionWeight > 0) {
      const Vec3 target = glm::mix(end.position(), goal.position, std::min(goal.positionWeight, 1.0f));
      SolveTwoBone((*chain.upper)->transform(), (*chain.lower)->transform(), end, target);
    }
    if (goal.rotationWeight > 0) {
      end.SetRotation(glm::slerp(end.rotation(), goal.rotation, std::min(goal.rotationWeight, 1.0f)));
    }
  }
  if (head && lookWeight_ > 0) {
    Transform& pose = head->transform();
    const Vec3 toTarget = lookAt_ - pose.position();
    if (glm::length(toTarget) > kTiny) {
      // The turn is multiplied on the left, so it acts in world space on top of the head's present
      // rotation. A target at the head itself gives no direction and is passed over.
      const Quat turned = TurnBetween(pose.forward(), toTarget) * pose.rotation();
      pose.SetRotation(glm::slerp(pose.rotation(), turned, std::min(lookWeight_, 1.0f)));
    }
  }
}

// Places the middle joint by the law of cosines, then turns each bone towards its new place. With
// l1 = 3, l2 = 5 and d = 4, cosA is (9 + 16 - 25) / 24 = 0, so the joint goes 3 units straight out
// along the bend, 5 from the end point.
void HumanoidRig::SolveTwoBone(Transform& upper, Transform& lower, const Transform& end, const Vec3& target) {
  const Vec3 a = upper.position(), b = lower.position(), c = end.position();
  const float l1 = glm::length(b - a), l2 = glm::length(c - b);
  const Vec3 toTarget = target - a;
  const float reach = glm::length(toTarget);
  if (l1 < kTiny || l2 < kTiny || reach < kTiny) return;
  const Vec3 dir = toTarget / reach;
  // Never quite straight nor folded flat, so the bend side is kept from frame to frame.
  const float d = std::clamp(reach, std::fabs(l1 - l2) + 1e-4f, l1 + l2 - 1e-4f);

  // The plane of the bend: where the middle joint sits now, seen across the line to the target.
  Vec3 bend = (b - a) - dir * glm::dot(b - a, dir);
  // A middle joint already on the line to the target shows no side. The end bone's offset is tried
  // next, then an arbitrary perpendicular, taken from the right axis when the line is nearly
  // vertical, as a cross product with up would almost vanish.
  if (glm::length(bend) < kTiny) bend = (c - a) - dir * glm::dot(c - a, dir);
  if (glm::length(bend) < kTiny) bend = glm::cross(dir, std::fabs(dir.y) < 0.9f ? math::kUp : math::kRight);
  bend = glm::normalize(bend);

  const float cosA = std::clamp((l1 * l1 + d * d - l2 * l2) / (2 * l1 * d), -1.0f, 1.0f);
  const float sinA = std::sqrt(std::max(0.0f, 1 - cosA * cosA));
  const Vec3 joint = a + l1 * (cosA * dir + sinA * bend);
  upper.SetRotation(TurnBetween(b - a, joint - a) * upper.rotation());

  // Turning the upper bone has moved the rest of the chain, so both positions are read afresh. The
  // aim is the point at the clamped distance, not the raw target, which may be out of reach.
  const Vec3 middle = lower.position();
  lower.SetRotation(TurnBetween(end.position() - middle, a + dir * d - middle) * lower.rotation());
}

void HumanoidRig::SetIKPosition(AvatarIKGoal goal, const Vec3& world) { goals_[static_cast<size_t>(goal)].position = world; }
void HumanoidRig::SetIKRotation(AvatarIKGoal goal, const Quat& world) { goals_[static_cast<size_t>(goal)].rotation = world; }
void HumanoidRig::SetIKPositionWeight(AvatarIKGoal goal, float weight) {
  goals_[static_cast<size_t>(goal)].positionWeight = weight;
}
void HumanoidRig::SetIKRotationWeight(AvatarIKGoal goal, float weight) {
  goals_[static_cast<size_t>(goal)].rotationWeight = weight;
}
void HumanoidRig::SetLookAtPosition(const Vec3& world) { lookAt_ = world; }
void HumanoidRig::SetLookAtWeight(float weight) { lookWeight_ = weight; }

}  // namespace engine
