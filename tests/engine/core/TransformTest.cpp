/*
 * Pins down the angle conventions of the math helpers and the way transforms combine through a
 * parent chain. The math tests need no engine and work on bare quaternions; the transform tests
 * build small object trees and compare world poses with values worked out by hand or step by step.
 * The last two tests guard change tracking: moves must advance the revisions of the subtree and
 * must show in world poses that were already asked for. Some comparisons allow a small distance,
 * while others demand exact floats, and the two must not be swapped.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

#include "engine/core/Math.h"
#include "support/EngineTest.h"

namespace {

using engine::Vec3;
using testing_support::EngineTest;

// Measures the distance between the two points, so the tolerance covers the three components
// together. The values are printed because a distance alone does not tell which component is off.
void ExpectNear(const Vec3& actual, const Vec3& expected) {
  EXPECT_NEAR(glm::distance(actual, expected), 0.0f, 1e-4f) << "(" << actual.x << ", " << actual.y << ", " << actual.z << ")";
}

TEST(MathTest, EulerAnglesFollowYawPitchRollAndRoundTrip) {
  struct Case {
    Vec3 euler;
    Vec3 forward;
  };
  const Case cases[] = {
      {{0, 0, 0}, {0, 0, 1}},
      {{0, 90, 0}, {1, 0, 0}},     // positive yaw turns right
      {{0, -90, 0}, {-1, 0, 0}},
      {{90, 0, 0}, {0, -1, 0}},    // positive pitch noses down
      {{0, 180, 0}, {0, 0, -1}},
  };
  // The zero rotation row fixes forward as +z; the other rows show where each turn takes it.
  for (const Case& c : cases) {
    ExpectNear(engine::math::FromEuler(c.euler) * engine::math::kForward, c.forward);
  }
  // Different angle triples can describe one rotation. This one has its pitch within a quarter
  // turn and its yaw between 0 and 360, so the same numbers are expected back.
  const Vec3 mixed{20, 135, 10};
  ExpectNear(engine::math::ToEuler(engine::math::FromEuler(mixed)), mixed);
}

// The yaw or roll alone must be the very float the full conversion gives: the steering
// assists compare the yaw with the last step's, the respawn check reads the roll, and a bit
// off would change a race.
TEST(MathTest, YawAndRollAloneAreTheFullConversionsToTheBit) {
  const engine::Quat rotations[] = {
      engine::Quat(1, 0, 0, 0),
      engine::math::FromEuler({0, 90, 0}),
      engine::math::FromEuler({0, 180, 0}),
      engine::math::FromEuler({0, -0.001f, 0}),      // just below the seam: wraps to ~360
      engine::math::FromEuler({0, 359.999f, 0}),
      engine::math::FromEuler({20, 135, 10}),
      engine::math::FromEuler({89.99f, 45, 0}),      // nose straight down: yaw near its pole
      engine::math::FromEuler({-90, 30, 0}),
      engine::math::FromEuler({180, 250, 170}),      // upside down
      engine::Quat(0.3f, -0.2f, 0.9f, 0.1f),         // not normalised
      engine::Quat(-0.5f, 0.5f, -0.5f, 0.5f),
      engine::Quat(0, 0, 1, 0),
  };
  for (const engine::Quat& q : rotations) {
    const float full = engine::math::ToEuler(q).y;
    const float alone = engine::math::ToEulerYaw(q);
    // Compared as bits because float equality treats 0 and -0 as the same and never matches NaN
    // with itself.
    EXPECT_EQ(std::bit_cast<uint32_t>(alone), std::bit_cast<uint32_t>(full))
        << "q " << q.w << " " << q.x << " " << q.y << " " << q.z << ": " << alone << " vs " << full;
    const float fullRoll = engine::math::ToEuler(q).z;
    const float roll = engine::math::ToEulerRoll(q);
    EXPECT_EQ(std::bit_cast<uint32_t>(roll), std::bit_cast<uint32_t>(fullRoll))
        << "q " << q.w << " " << q.x << " " << q.y << " " << q.z << ": roll " << roll << " vs " << fullRoll;
  }
}

TEST(MathTest, LookRotationPointsForwardAlongTheDirection) {
  // (1, 1, 1) is not of unit length, so the result is compared with the normalised direction. (0,
  // 1, 0) points straight up, where a cross product with the up axis vanishes and gives no
  // sideways direction.
  for (const Vec3 direction : {Vec3(1, 0, 0), Vec3(0, 0, -1), Vec3(1, 1, 1), Vec3(0, 1, 0)}) {
    ExpectNear(engine::math::LookRotation(direction) * engine::math::kForward, glm::normalize(direction));
  }
}

class TransformTest : public EngineTest {};

TEST_F(TransformTest, ChildPoseFollowsTheParentChain) {
  auto* parent = Create("Parent");
  parent->transform().localPosition = {10, 0, 0};
  parent->transform().SetLocalEulerAngles({0, 90, 0});
  parent->transform().localScale = {2, 2, 2};
  auto* child = Create("Child", parent);
  child->transform().localPosition = {0, 0, 1};

  // The child's (0, 0, 1) is scaled by 2 to (0, 0, 2), turned by the yaw to (2, 0, 0), then moved
  // by (10, 0, 0) to give (12, 0, 0).
  ExpectNear(child->transform().position(), {12, 0, 0});
  ExpectNear(child->transform().forward(), {1, 0, 0});
  ExpectNear(parent->transform().InverseTransformPoint({12, 0, 0}), {0, 0, 1});
  // A direction is only rotated and keeps its length; a vector also takes the scale, hence 1 here
  // and 2 on the next line.
  ExpectNear(parent->transform().TransformDirection({0, 0, 1}), {1, 0, 0});
  ExpectNear(parent->transform().TransformVector({0, 0, 1}), {2, 0, 0});

  child->transform().SetPosition({10, 5, 0});
  // Relative to the parent the point is (0, 5, 0). The yaw leaves the y axis alone, and dividing
  // by the scale of 2 gives 2.5.
  ExpectNear(child->transform().localPosition, {0, 2.5f, 0});
}

TEST_F(TransformTest, LookAtAndTranslateInOwnSpace) {
  auto* bus = Create("Bus");
  bus->transform().LookAt({0, 0, -10});
  ExpectNear(bus->transform().forward(), {0, 0, -1});
  bus->transform().Translate({0, 0, 3});
  // The bus faces -z after LookAt, so three units along its own z axis end at world z = -3. A
  // world space move would end at +3.
  ExpectNear(bus->transform().position(), {0, 0, -3});
  bus->transform().Rotate({0, 90, 0});
  // A right turn takes +z to +x, and so takes -z to -x.
  ExpectNear(bus->transform().forward(), {-1, 0, 0});
}

TEST_F(TransformTest, EveryWayOfMovingAdvancesTheWorldRevisionOfItsSubtree) {
  auto* parent = Create("Parent");
  auto* child = Create("Child", parent);
  auto* other = Create("Other");
  using Move = void (*)(engine::SceneObject& parent, engine::SceneObject& other);
  struct Case {
    const char* what;
    Move move;
  };
  // The rows run in order on the same objects. The lambdas capture nothing, which lets them
  // convert to plain function pointers. By the last row the parent still has no parent of its own,
  // so that row puts it under the other object.
  const Case cases[] = {
      {"position assigned", [](auto& p, auto&) { p.transform().localPosition = {1, 2, 3}; }},
      {"position added to", [](auto& p, auto&) { p.transform().localPosition += Vec3(0, 1, 0); }},
      {"rotation assigned", [](auto& p, auto&) { p.transform().localRotation = engine::math::FromEuler({0, 30, 0}); }},
      {"scale multiplied", [](auto& p, auto&) { p.transform().localScale *= 2.0f; }},
      {"world position set", [](auto& p, auto&) { p.transform().SetPosition({5, 0, 0}); }},
      {"rotated in own space", [](auto& p, auto&) { p.transform().Rotate({0, 10, 0}); }},
      {"reparented", [](auto& p, auto& o) { p.SetParent(p.parent() ? nullptr : &o); }},
  };
  for (const Case& c : cases) {
    // The latest revision is shared by the whole engine, so a revision above this value can only
    // come from the move that follows.
    const unsigned long long before = engine::Transform::latestRevision();
    EXPECT_LE(child->transform().worldRevision(), before) << c.what;
    c.move(*parent, *other);
    // The child itself is not touched; its world revision must rise because an ancestor moved.
    EXPECT_GT(child->transform().worldRevision(), before) << c.what;
    EXPECT_GT(parent->transform().revision(), before) << c.what;
    // This must hold even for the reparenting row, where the other object becomes an ancestor:
    // gaining a child does not move it.
    EXPECT_LE(other->transform().worldRevision(), before) << c.what << ": an unrelated object";
  }
  // The local fields notice plain assignment and +=, so a read must be told apart from a write. If
  // reads counted, poses would look changed whenever someone looked at them.
  const unsigned long long settled = engine::Transform::latestRevision();
  (void)child->transform().position();
  (void)parent->transform().localPosition.x;
  EXPECT_EQ(engine::Transform::latestRevision(), settled) << "reading moves nothing";
}

// A world pose asked for once is kept; whatever moves the chain afterwards must show in the
// next answer, bit for bit what the chain gives when worked out afresh.
TEST_F(TransformTest, KeptWorldPoseFollowsEveryMoveUpTheChain) {
  auto* root = Create("Root");
  auto* middle = Create("Middle", root);
  auto* leaf = Create("Leaf", middle);
  auto* other = Create("Other");
  // The other object gets a pose of its own so that hanging the middle under it really changes
  // where the leaf is.
  other->transform().localPosition = {0, 4, 0};
  other->transform().SetLocalEulerAngles({0, 45, 0});
  middle->transform().localPosition = {1, 0, 2};
  middle->transform().SetLocalEulerAngles({10, 20, 0});
  leaf->transform().localPosition = {0, 1, 3};
  leaf->transform().SetLocalEulerAngles({0, 0, 30});
  using Move = void (*)(engine::SceneObject& root, engine::SceneObject& middle, engine::SceneObject& other);
  struct Case {
    const char* what;
    Move move;
  };
  // Moves add up from row to row. The row that moves the unrelated object leaves the leaf alone,
  // yet its new place matters in the next row, when the middle goes under it.
  const Case cases[] = {
      {"nothing", [](auto&, auto&, auto&) {}},
      {"root moved", [](auto& r, auto&, auto&) { r.transform().localPosition = {5, 0, 0}; }},
      {"root turned", [](auto& r, auto&, auto&) { r.transform().Rotate({0, 30, 0}); }},
      {"root scaled", [](auto& r, auto&, auto&) { r.transform().localScale *= 1.5f; }},
      {"middle placed in the world", [](auto&, auto& m, auto&) { m.transform().SetPositionAndRotation({3, 3, 3}, engine::math::FromEuler({0, 90, 0})); }},
      {"an unrelated object moved", [](auto&, auto&, auto& o) { o.transform().localPosition = {9, 9, 9}; }},
      {"middle moved under the other", [](auto&, auto& m, auto& o) { m.SetParent(&o, false); }},
      {"middle moved back", [](auto& r, auto& m, auto&) { m.SetParent(&r, false); }},
  };
  for (const Case& c : cases) {
    // The two reads that follow make sure a world pose has been asked for before the move. Without
    // them a stale kept pose could go unnoticed.
    SCOPED_TRACE(c.what);
    (void)leaf->transform().position();
    (void)leaf->transform().rotation();
    c.move(*root, *middle, *other);
    const engine::Transform& m = middle->transform();
    // Either the root or the other object, depending on the row. Neither has a parent, so its
    // local rotation is also its world rotation.
    const engine::Transform& top = *m.parent();
    const Vec3 expectedPosition = top.TransformPoint(m.localPosition + m.localRotation * (m.localScale * leaf->transform().localPosition));
    // The grouping matters: float products are not associative, so multiplying the right-hand pair
    // first could differ in the last bit and fail the exact comparison.
    const engine::Quat expectedRotation = (top.localRotation * m.localRotation) * leaf->transform().localRotation;
    for (int k = 0; k < 3; ++k) EXPECT_EQ(leaf->transform().position()[k], expectedPosition[k]);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(leaf->transform().rotation()[k], expectedRotation[k]);
    EXPECT_EQ(leaf->transform().position(), middle->transform().TransformPoint(leaf->transform().localPosition));
  }
}

}  // namespace
