#pragma once

#include <array>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflection.h"
#include "engine/core/SceneObject.h"

namespace engine {

class Transform;

enum class AvatarIKGoal { LeftFoot = 0, RightFoot = 1, LeftHand = 2, RightHand = 3 };

class HumanoidRig;

// A component beside a rig that places its goals each frame, just before the rig solves.
class IKListener {
 public:
  virtual void OnAnimatorIK(HumanoidRig& rig) = 0;

 protected:
  ~IKListener() = default;
};

// A figure of jointed parts, each bone a scene object, posed by goals rather than by
// animation: every limb is a two-bone chain (upper arm, forearm, hand; thigh, shin, foot)
// that reaches for its goal's position and takes its rotation, and the head turns to look at
// a point. Every frame, after the updates, the bones go back to the pose they were built in,
// the listeners on the rig's object set this frame's goals, and the rig solves them (unless
// the run draws nothing). Goals and weights last one frame.
class HumanoidRig : public Component {
 public:
  Ref<SceneObject> head;
  Ref<SceneObject> leftUpperArm, leftLowerArm, leftHand;
  Ref<SceneObject> rightUpperArm, rightLowerArm, rightHand;
  Ref<SceneObject> leftUpperLeg, leftLowerLeg, leftFoot;
  Ref<SceneObject> rightUpperLeg, rightLowerLeg, rightFoot;

  static void Describe(TypeBuilder<HumanoidRig>& type);

  void SetIKPosition(AvatarIKGoal goal, const Vec3& world);
  void SetIKRotation(AvatarIKGoal goal, const Quat& world);
  void SetIKPositionWeight(AvatarIKGoal goal, float weight);
  void SetIKRotationWeight(AvatarIKGoal goal, float weight);
  void SetLookAtPosition(const Vec3& world);
  void SetLookAtWeight(float weight);

  // The end bone of a limb (the hand or the foot), or nullptr.
  SceneObject* EndBone(AvatarIKGoal goal) const;

  // Bends a two-bone chain so that `end` reaches `target` (or comes as close as the bones
  // allow, pointing at it), keeping the bones' lengths and the side the middle joint bends to.
  static void SolveTwoBone(Transform& upper, Transform& lower, const Transform& end, const Vec3& target);

  // Back to the built pose, the listeners' goals, the solve: what the late update does.
  void Pose();

 protected:
  void OnCreate() override;
  void OnLateUpdate() override;

 private:
  struct Goal {
    Vec3 position{0, 0, 0};
    Quat rotation{1, 0, 0, 0};
    float positionWeight = 0;
    float rotationWeight = 0;
  };
  struct Chain {
    const Ref<SceneObject>* upper;
    const Ref<SceneObject>* lower;
    const Ref<SceneObject>* end;
  };
  Chain ChainOf(AvatarIKGoal goal) const;
  void RememberRestPose();
  void ReturnToRestPose();
  void Solve();

  std::array<Goal, 4> goals_{};
  Vec3 lookAt_{0, 0, 0};
  float lookWeight_ = 0;
  std::vector<std::pair<Ref<SceneObject>, Quat>> rest_;
};

}  // namespace engine
