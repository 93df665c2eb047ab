#include "race/TrackBounds.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Scene.h"
#include "race/RaceManager.h"
#include "race/Statistics.h"
#include "support/GameTest.h"

namespace {

using engine::Vec3;

class TrackBoundsTest : public testing_support::GameTest {
 protected:
  TrackBoundsTest() {
    bounds = Create("TrackBounds")->AddComponent<TrackBounds>();
    racer = Create("Racer")->AddComponent<Statistics>();
    // A climbing route that turns back on itself: its lowest node is the last one.
    for (const Vec3 at : {Vec3(0, 0, 0), Vec3(50, 5, 0), Vec3(100, 10, 0), Vec3(100, 10, 100), Vec3(0, -2, 100)}) {
      engine::SceneObject* node = Create("Node");
      node->transform().SetPosition(at);
      racer->path.emplace_back(node);
    }
  }

  bool OutAt(const Vec3& at) {
    racer->transform().SetPosition(at);
    return bounds->OutOfBounds(*racer);
  }

  TrackBounds* bounds = nullptr;
  Statistics* racer = nullptr;
};

TEST_F(TrackBoundsTest, ARacerIsOutBelowTheLowestNodeOrBeyondReachOfEveryNode) {
  struct Case {
    Vec3 at;
    bool out;
  };
  const std::vector<Case> cases = {
      {{0, 0.5f, 0}, false},     // on the first node
      {{50, 5, 39.9f}, false},   // beside a node, just within reach
      {{50, 5, -40.1f}, true},   // just beyond reach of every node
      {{100, 6.5f, 100}, false}, // below its nearest node by less than the fall depth
      {{100, -5.9f, 100}, false},// far below its nearest node, but above the lowest one less the depth
      {{100, -6.1f, 100}, true}, // below the lowest node by more than the depth, however near the route
      {{0, 200, 40}, false},     // high above the route is not off it
      {{-30, 0, 250}, true},
  };
  // The search starts where the racer was last seen on the route: the answer must not depend
  // on where that was, so the table runs forwards and backwards.
  for (int pass = 0; pass < 2; ++pass) {
    for (size_t k = 0; k < cases.size(); ++k) {
      const Case& c = cases[pass == 0 ? k : cases.size() - 1 - k];
      SCOPED_TRACE(testing::Message() << "pass " << pass << " at " << c.at.x << ", " << c.at.y << ", " << c.at.z);
      EXPECT_EQ(OutAt(c.at), c.out);
    }
  }
}

TEST_F(TrackBoundsTest, WithoutARouteNoRacerIsOut) {
  for (engine::Ref<engine::SceneObject>& node : racer->path) scene().Destroy(node.get());
  RunFrames(1);
  EXPECT_FALSE(OutAt({5000, -5000, 0})) << "every node destroyed";
  racer->path.clear();
  EXPECT_FALSE(OutAt({5000, -5000, 0})) << "no nodes";
}

TEST_F(TrackBoundsTest, ARacerOffTheRouteIsPutBackAtItsLastNodeUnlessKnockedOutOrInactive) {
  auto* manager = Create("RaceManager")->AddComponent<RaceManager>();
  RunFrames(1);
  manager->raceStarted = true;
  Statistics* out = Create("Knocked out")->AddComponent<Statistics>();
  out->knockedOut = true;
  Statistics* parked = Create("Parked")->AddComponent<Statistics>();
  parked->object().SetActive(false);
  const Vec3 away(-500, 0, -500);
  for (Statistics* stats : {racer, out, parked}) {
    stats->path = racer->path;
    stats->lastPassedNode = racer->path[1];
    stats->transform().SetPosition(away);
  }
  RunFrames(1);
  const Vec3 node = racer->path[1]->transform().position();
  EXPECT_LT(glm::distance(racer->transform().position(), node), 15.0f);
  EXPECT_EQ(out->transform().position(), away);
  EXPECT_EQ(parked->transform().position(), away);

  parked->object().SetActive(true);
  RunFrames(1);
  EXPECT_LT(glm::distance(parked->transform().position(), node), 15.0f) << "watched again once active";
}

}  // namespace
