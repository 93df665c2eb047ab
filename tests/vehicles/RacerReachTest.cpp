#include "vehicles/RacerReach.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/SphereCollider.h"
#include "race/Statistics.h"
#include "support/GameTest.h"

namespace {

using engine::SceneObject;
using engine::Vec3;

class RacerReachTest : public testing_support::GameTest {
 protected:
  // A racer: a root carrying Statistics with a box hull of `size` on the root itself.
  SceneObject* Racer(const std::string& name, const Vec3& at, const Vec3& size = {2, 2, 4}) {
    SceneObject* root = Create(name);
    root->transform().localPosition = at;
    root->AddComponent<Statistics>();
    root->AddComponent<engine::BoxCollider>()->size = size;
    return root;
  }
  static SceneObject* Part(SceneObject* owner, const std::string& name, const Vec3& at, const Vec3& size) {
    SceneObject* part = owner->scene().CreateObject(name, owner);
    part->transform().localPosition = at;
    part->AddComponent<engine::BoxCollider>()->size = size;
    return part;
  }

  bool May(const SceneObject& self, const Vec3& from, const Vec3& direction, float length) {
    return RacerReach::MayMeetRacer(scene(), self, from, direction, length);
  }
  // What the plain cast says: the root of the nearest hit when that root is a racer.
  static const SceneObject* RacerHit(const Vec3& from, const Vec3& direction, float length) {
    const std::optional<engine::RaycastHit> hit = engine::Physics::Raycast(from, direction, length);
    if (!hit || !hit->object) return nullptr;
    const SceneObject* root = hit->object;
    while (root->parent()) root = root->parent();
    return root->GetComponent<Statistics>() ? root : nullptr;
  }
};

TEST_F(RacerReachTest, ARayMayMeetARacerWheneverTheCastDoesAndIsRuledOutOnlyWellClear) {
  SceneObject* self = Racer("Self", {0, 0, 0});
  Racer("Ahead", {0, 0, 10});
  // A long racer with a part 6 m along +z from its root.
  SceneObject* trailer = Racer("Trailer", {10, 0, 0});
  Part(trailer, "Rear", {0, 0, 6}, {2, 2, 2});
  SceneObject* big = Racer("Big", {-10, 0, 0}, {2, 2, 2});
  big->transform().localScale = {3, 3, 3};  // a 6 m cube
  // A record below the root makes nobody a racer.
  SceneObject* crate = Create("Crate");
  crate->transform().localPosition = {0, 0, -10};
  Part(crate, "Lid", {0, 0, 0}, {2, 2, 2})->AddComponent<Statistics>();

  struct Case {
    const char* what;
    Vec3 from;
    Vec3 direction;
    float length;
    bool may;
  };
  const Case cases[] = {
      {"straight at the racer ahead", {0, 0, 0}, {0, 0, 1}, 20, true},
      {"short of it", {0, 0, 0}, {0, 0, 1}, 5, false},
      {"away from it", {0, 0, 0}, {0, 0, -1}, 20, false},
      {"4.5 m beside it, within the trailer's reach", {4.5f, 0, 0}, {0, 0, 1}, 20, true},
      {"along the far side of everybody", {30, 0, -20}, {0, 0, 1}, 40, false},
      {"onto the trailer's part far from its root", {10, 0, 20}, {0, 0, -1}, 14, true},
      {"stopping short of that part", {10, 0, 20}, {0, 0, -1}, 12, false},
      {"into the scaled racer's side", {-7.5f, 0, -10}, {0, 0, 1}, 20, true},
      {"just past the scaled racer", {-6.5f, 0, -10}, {0, 0, 1}, 20, true},
      {"into the crate, no racer", {0, 0, -20}, {0, 0, 1}, 10, false},
      {"a direction not of unit length", {0, 0, 0}, {0, 0, 5}, 20, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const bool may = May(*self, c.from, c.direction, c.length);
    EXPECT_EQ(may, c.may);
    // The promise: ruled out means the cast meets no racer but ourselves.
    const SceneObject* hit = RacerHit(c.from, c.direction, c.length);
    if (!may) EXPECT_TRUE(hit == nullptr || hit == self) << hit->name;
  }
}

TEST_F(RacerReachTest, RacersAndPartsThatComeGoOrChangeParentsAreSeenAtOnce) {
  SceneObject* self = Racer("Self", {0, 0, 0});
  const Vec3 ahead{0, 0, 1};
  EXPECT_FALSE(May(*self, {0, 0, 0}, ahead, 20)) << "alone";

  SceneObject* other = Racer("Other", {0, 0, 15});
  EXPECT_TRUE(May(*self, {0, 0, 0}, ahead, 20)) << "a racer added";
  other->SetActive(false);
  other->SetActive(true);
  EXPECT_TRUE(May(*self, {0, 0, 0}, ahead, 20)) << "switched off and on";
  scene().Destroy(other);
  RunFrames(1);
  EXPECT_FALSE(May(*self, {0, 0, 0}, ahead, 20)) << "destroyed";

  // A racer off to the side whose reach grows by a part added, then by one moved under it.
  SceneObject* side = Racer("Side", {20, 0, 10});
  EXPECT_FALSE(May(*self, {0, 0, 0}, ahead, 20));
  Part(side, "Wing", {-20, 0, 0}, {2, 2, 2});
  EXPECT_TRUE(May(*self, {0, 0, 0}, ahead, 20)) << "a part reaching over the road";
  EXPECT_EQ(RacerHit({0, 0, 0}, ahead, 20), side);

  SceneObject* far = Racer("Far", {-40, 0, 0});
  SceneObject* loose = Create("Loose");
  loose->transform().localPosition = {0, 0, 5};
  loose->AddComponent<engine::SphereCollider>();
  scene().Destroy(side);
  RunFrames(1);
  EXPECT_FALSE(May(*self, {0, 0, 0}, ahead, 20)) << "a loose ball is no racer";
  loose->SetParent(far, true);
  EXPECT_TRUE(May(*self, {0, 0, 0}, ahead, 20)) << "the ball now a part of a racer";
  EXPECT_EQ(RacerHit({0, 0, 0}, ahead, 20), far);
}

TEST_F(RacerReachTest, TheRadiusHoldsEveryColliderHoweverTheRacerTurns) {
  SceneObject* racer = Racer("Racer", {3, 0, 0}, {2, 2, 2});
  Part(racer, "Nose", {0, 0, 4}, {2, 2, 2});
  const float radius = RacerReach::RadiusOf(*racer);
  // The nose's far corner is (1, 1, 5) from the root: every turn keeps it within the radius.
  EXPECT_GE(radius, glm::length(Vec3(1, 1, 5)));
  EXPECT_LT(radius, glm::length(Vec3(1, 1, 5)) + 1) << "not so wide that nothing is ever ruled out";
  racer->transform().localRotation = engine::math::FromEuler({30, 70, 10});
  EXPECT_NEAR(RacerReach::RadiusOf(*racer), radius, 1e-4f);
}

}  // namespace
