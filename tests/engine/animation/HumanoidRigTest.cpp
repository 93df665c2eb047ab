/*
 * Builds a one-armed figure from bare scene objects and checks how the rig bends it. Two tests
 * call the two-bone solver directly on the arm; the others set goals through a listener that the
 * rig calls back while a frame runs, then compare the bones' world positions with the goal or with
 * the pose at rest. The bones must be in place and assigned before the rig poses for the first
 * time, since that pose is the one it returns to.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/animation/HumanoidRig.h"
#include "engine/render/Graphics.h"
#include "support/EngineTest.h"

namespace {

using engine::AvatarIKGoal;
using engine::HumanoidRig;
using engine::Quat;
using engine::SceneObject;
using engine::Vec3;

// Calls back during the rig's goal pass, as a rider holding the handlebars would.
class Goals : public engine::Component, public engine::IKListener {
 public:
  // Holds what a test wants done in the goal pass. While it is empty the listener sets no goals.
  std::function<void(HumanoidRig&)> place;
  void OnAnimatorIK(HumanoidRig& rig) override {
    if (place) place(rig);
  }
};

class HumanoidRigTest : public testing_support::EngineTest {
 protected:
  // The bones form a chain of parents, so turning the shoulder carries the elbow and the hand
  // along. The upper bone is sqrt(0.3² + 0.03²), about 0.3015 long, and the lower one 0.28, which
  // gives a reach of about 0.58.
  HumanoidRigTest() {
    figure = Create("Figure");
    shoulder = Create("Upper Arm", figure);
    shoulder->transform().localPosition = {0.2f, 1.5f, 0};
    elbow = Create("Lower Arm", shoulder);
    elbow->transform().localPosition = {0, -0.3f, 0.03f};  // the elbow bends backwards a little
    hand = Create("Hand", elbow);
    hand->transform().localPosition = {0, -0.28f, 0};
    goals = figure->AddComponent<Goals>();
    rig = figure->AddComponent<HumanoidRig>();
    rig->rightUpperArm = shoulder;
    rig->rightLowerArm = elbow;
    rig->rightHand = hand;
    rig->Pose();  // the rig takes the pose it first sees as the built one
  }
  // Measured between world positions, so a solver that moved a joint instead of turning it would
  // show up as a changed length.
  float Upper() const { return glm::length(elbow->transform().position() - shoulder->transform().position()); }
  float Lower() const { return glm::length(hand->transform().position() - elbow->transform().position()); }

  SceneObject *figure, *shoulder, *elbow, *hand;
  Goals* goals;
  HumanoidRig* rig;
};

TEST_F(HumanoidRigTest, AHandReachesAnyPointWithinTheArmsLengthKeepingTheBonesAndTheElbowsSide) {
  const float upper = Upper(), lower = Lower();
  const Vec3 shoulderAt = shoulder->transform().position();
  // The targets lie about 0.53, 0.41, 0.12 and 0.49 from the shoulder, all inside the reach of
  // 0.58. Each solve starts from the pose the one before it left.
  for (const Vec3& target : {Vec3(0.2f, 1.1f, 0.35f), Vec3(0.6f, 1.5f, 0.1f), Vec3(0.25f, 1.4f, 0.05f),
                             Vec3(0.0f, 1.1f, -0.2f)}) {
    SCOPED_TRACE(target.x);
    // Where the elbow sits off the line from the shoulder to the target, before and after.
    auto bend = [&] {
      // Taking away the part of the elbow's offset that runs along the line leaves the part at
      // right angles to it. A positive dot product of two such offsets means the elbow stayed on
      // the same side.
      const Vec3 line = glm::normalize(target - shoulderAt), e = elbow->transform().position() - shoulderAt;
      return e - line * glm::dot(e, line);
    };
    const Vec3 before = bend();
    engine::HumanoidRig::SolveTwoBone(shoulder->transform(), elbow->transform(), hand->transform(), target);
    EXPECT_GT(glm::dot(before, bend()), 0) << "the elbow bends to the side it bent to";
    EXPECT_NEAR(glm::length(hand->transform().position() - target), 0, 2e-4f);
    EXPECT_NEAR(Upper(), upper, 1e-4f);
    EXPECT_NEAR(Lower(), lower, 1e-4f);
    EXPECT_NEAR(glm::length(shoulder->transform().position() - shoulderAt), 0, 1e-6f) << "the root stays put";
  }
}

TEST_F(HumanoidRigTest, APointOutOfReachGetsTheArmStretchedTowardsIt) {
  const float reach = Upper() + Lower();
  const Vec3 shoulderAt = shoulder->transform().position();
  // Two units away is more than three times the arm's reach.
  const Vec3 far = shoulderAt + Vec3(0, 0, 2);
  engine::HumanoidRig::SolveTwoBone(shoulder->transform(), elbow->transform(), hand->transform(), far);
  const Vec3 handAt = hand->transform().position();
  EXPECT_NEAR(glm::length(handAt - shoulderAt), reach, 1e-3f);
  // 0.999 allows the arm to be about 2.5 degrees off the direction of the target.
  EXPECT_GT(glm::dot(glm::normalize(handAt - shoulderAt), Vec3(0, 0, 1)), 0.999f);
}

TEST_F(HumanoidRigTest, GoalsLastOneFrameAndTheBuiltPoseComesBackWithout) {
  const Vec3 rest = hand->transform().position();
  const Vec3 grip{0.3f, 1.2f, 0.4f};
  const Quat held = engine::math::FromEuler({0, 90, 0});
  // The goals borrow the locals by reference, so they may only be called while this test runs. The
  // grip is about 0.51 from the shoulder, within reach.
  goals->place = [&](HumanoidRig& r) {
    r.SetIKPosition(AvatarIKGoal::RightHand, grip);
    r.SetIKPositionWeight(AvatarIKGoal::RightHand, 1);
    r.SetIKRotation(AvatarIKGoal::RightHand, held);
    r.SetIKRotationWeight(AvatarIKGoal::RightHand, 1);
  };
  RunFrames(1);
  EXPECT_NEAR(glm::length(hand->transform().position() - grip), 0, 2e-4f);
  EXPECT_NEAR(glm::dot(hand->transform().rotation(), held), 1, 1e-5f) << "the hand takes the goal's rotation";

  // With no goals set in this frame the hand must go back to rest, which shows that neither the
  // goals nor the bent pose carry over.
  goals->place = nullptr;
  RunFrames(1);
  EXPECT_NEAR(glm::length(hand->transform().position() - rest), 0, 1e-5f);
}

TEST_F(HumanoidRigTest, ARunThatDrawsNothingLeavesTheFigureAsBuilt) {
  // The switch is global, so it is put back when the test ends, however it ends; otherwise later
  // tests would run without drawing.
  struct Restore {
    ~Restore() { engine::Graphics::SetDrawsNothing(false); }
  } restore;
  const Vec3 rest = hand->transform().position();
  const Vec3 grip{0.3f, 1.2f, 0.4f};
  goals->place = [&](HumanoidRig& r) {
    r.SetIKPosition(AvatarIKGoal::RightHand, grip);
    r.SetIKPositionWeight(AvatarIKGoal::RightHand, 1);
  };
  engine::Graphics::SetDrawsNothing(true);
  RunFrames(1);
  EXPECT_NEAR(glm::length(hand->transform().position() - rest), 0, 1e-6f);
  engine::Graphics::SetDrawsNothing(false);
  RunFrames(1);
  EXPECT_NEAR(glm::length(hand->transform().position() - grip), 0, 2e-4f) << "and posed again once drawn";
}

TEST_F(HumanoidRigTest, TheHeadTurnsToLookAtItsPointByItsWeight) {
  SceneObject* head = Create("Head", figure);
  head->transform().localPosition = {0, 1.7f, 0};
  rig->head = head;
  rig->Pose();
  // The point is level with the head and equally far along x and z, so facing it takes a pure turn
  // of atan2(3, 3) = 45 degrees.
  const Vec3 point = head->transform().position() + Vec3(3, 0, 3);
  // The second pass expects 22.5 degrees. It would stay near 45 if the head turned on from where
  // the first pass left it instead of from the built pose.
  for (float weight : {1.0f, 0.5f}) {
    goals->place = [&](HumanoidRig& r) {
      r.SetLookAtPosition(point);
      r.SetLookAtWeight(weight);
    };
    RunFrames(1);
    const float yaw = glm::degrees(std::atan2(head->transform().forward().x, head->transform().forward().z));
    EXPECT_NEAR(yaw, 45 * weight, 0.5f);
  }
}

}  // namespace
