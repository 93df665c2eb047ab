#include "race/WaypointCircuit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "race/RaceTestScene.h"
#include "support/GameTest.h"

namespace {

using engine::Vec3;
using race_test::MakeCircuit;
using race_test::Square;

void ExpectNear(const Vec3& actual, const Vec3& expected, const std::string& what) {
  EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
  EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
  EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
}

class WaypointCircuitTest : public testing_support::GameTest {};

TEST_F(WaypointCircuitTest, CreationCachesTheClosedPolyline) {
  WaypointCircuit* circuit = MakeCircuit(scene(), Square());

  EXPECT_EQ(circuit->numPoints, 4);
  EXPECT_EQ(circuit->distances, (std::vector<float>{0, 10, 20, 30, 40}));
  ASSERT_EQ(circuit->points.size(), 5u);
  EXPECT_EQ(circuit->points[2], Vec3(10, 0, 10));
  EXPECT_EQ(circuit->points[4], circuit->points[0]);
  EXPECT_EQ(circuit->Length(), 0) << "the lap length is filled by the first query, not at creation";

  circuit->GetRoutePosition(3);
  EXPECT_EQ(circuit->Length(), 40);
}

// A query lands in the span that ends at the first point at or past the distance, whether the
// table climbs (it always does when made from the nodes) or was typed by hand and does not.
TEST_F(WaypointCircuitTest, AQueryEndsAtTheFirstPointAtOrPastTheDistance) {
  struct Case {
    std::vector<float> distances;
    float dist;
    int point;
  };
  const Case cases[] = {
      {{0, 10, 20, 30, 40}, 20, 2},
      {{0, 10, 20, 30, 40}, 20.5f, 3},
      {{0, 10, 20, 30, 40}, 0, 0},
      {{0, 10, 20, 30, 40}, 39.9f, 4},
      {{0, 30, 5, 40, 50}, 20, 1},  // not climbing: the first at or past 20 is the second
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "distance " << c.dist << " in a table ending " << c.distances.back());
    // A table of its own each time, as a level file gives it.
    WaypointCircuit* copy = MakeCircuit(scene(), Square());
    copy->distances = c.distances;
    copy->SetLength(c.distances.back());
    copy->GetRoutePosition(c.dist);
    EXPECT_EQ(copy->p2n, c.point % 4);
    EXPECT_EQ(copy->p1n, (c.point + 3) % 4);
  }
}

// A circuit asked again and again (it keeps the segment of its last lookup) answers each
// query exactly as one asked it alone: same segment, same position to the bit, through ties at
// segment ends, repeated distances, the wrap of the lap and a table replaced in between.
TEST_F(WaypointCircuitTest, RepeatedQueriesAnswerAsAFreshCircuitDoes) {
  struct Query {
    std::vector<float> distances;
    float dist;
  };
  const std::vector<float> climbing{0, 10, 20, 30, 40};
  const std::vector<float> repeated{0, 10, 10, 25, 40};
  const Query queries[] = {
      {climbing, 15},   {climbing, 15.5f}, {climbing, 20},  {climbing, 20.001f}, {climbing, 10},
      {climbing, 9.99f}, {climbing, 0},    {climbing, 41},  {climbing, -1},      {climbing, 39.99f},
      {climbing, 40},   {climbing, 35},    {repeated, 35},  {repeated, 10},      {repeated, 12},
      {repeated, 10},   {repeated, 9},     {repeated, 25},  {climbing, 12},      {climbing, 31},
  };
  WaypointCircuit* kept = MakeCircuit(scene(), Square());
  for (const Query& q : queries) {
    SCOPED_TRACE(testing::Message() << "distance " << q.dist << " in a table with " << q.distances[2] << " third");
    if (kept->distances != q.distances) {
      kept->distances = q.distances;
      kept->SetLength(q.distances.back());
    }
    WaypointCircuit* fresh = MakeCircuit(scene(), Square());
    fresh->distances = q.distances;
    fresh->SetLength(q.distances.back());
    const Vec3 expected = fresh->GetRoutePosition(q.dist);
    const Vec3 got = kept->GetRoutePosition(q.dist);
    EXPECT_EQ(kept->p1n, fresh->p1n);
    EXPECT_EQ(kept->p2n, fresh->p2n);
    EXPECT_EQ(kept->i, fresh->i);
    EXPECT_EQ(got, expected);
  }
}

TEST_F(WaypointCircuitTest, RoutePositionsOnTheSquare) {
  WaypointCircuit* circuit = MakeCircuit(scene(), Square());
  struct Case {
    float dist;
    Vec3 expected;
  };
  const Case cases[] = {
      {0, {0, 0, 0}},
      {40, {0, 0, 0}},
      {-40, {0, 0, 0}},
      {10, {10, 0, 0}},
      {20, {10, 0, 10}},
      // Halfway between the first two nodes the spline bulges out of the square.
      {5, {5, 0, -1.25f}},
  };
  for (const Case& c : cases) ExpectNear(circuit->GetRoutePosition(c.dist), c.expected, "dist " + std::to_string(c.dist));
}

TEST_F(WaypointCircuitTest, DistancesWrapAroundTheLap) {
  WaypointCircuit* circuit = MakeCircuit(scene(), Square());
  struct Case {
    float dist, sameAs;
  };
  const Case cases[] = {{45, 5}, {-5, 35}, {85, 5}, {-37.5f, 2.5f}, {123, 3}};
  for (const Case& c : cases) {
    ExpectNear(circuit->GetRoutePosition(c.dist), circuit->GetRoutePosition(c.sameAs),
               std::to_string(c.dist) + " vs " + std::to_string(c.sameAs));
  }
}

TEST_F(WaypointCircuitTest, StraightEvenRunGivesTheLineAndItsDirection) {
  // Evenly spaced collinear nodes along (0.6, 0, 0.8); the loop closes with a long way back,
  // so only the segments with straight neighbours on both sides are checked.
  std::vector<Vec3> nodes;
  for (int k = 0; k < 6; ++k) nodes.push_back(Vec3(3, 0, 4) * static_cast<float>(k));
  WaypointCircuit* circuit = MakeCircuit(scene(), nodes);
  const Vec3 along(0.6f, 0, 0.8f);

  for (float dist : {5.0f, 7.5f, 11.0f, 14.9f, 17.5f}) {
    const WaypointCircuit::RoutePoint point = circuit->GetRoutePoint(dist);
    ExpectNear(point.position, along * dist, "position at " + std::to_string(dist));
    ExpectNear(point.direction, along, "direction at " + std::to_string(dist));
  }
}

TEST_F(WaypointCircuitTest, APresetLengthIsKept) {
  WaypointCircuit* circuit = MakeCircuit(scene(), Square());
  circuit->SetLength(20);

  // Wrapped at 20, not at the cached 40: 25 lands on the first side, not the third.
  ExpectNear(circuit->GetRoutePosition(25), circuit->GetRoutePosition(5), "25 with a lap of 20");
  EXPECT_EQ(circuit->Length(), 20);
}

TEST_F(WaypointCircuitTest, FewerThanTwoNodesCacheNothingAndQueriesStaySafe) {
  WaypointCircuit* circuit = MakeCircuit(scene(), {{4, 0, 4}});

  EXPECT_EQ(circuit->numPoints, 1);
  EXPECT_TRUE(circuit->distances.empty());
  EXPECT_TRUE(circuit->points.empty());
  const WaypointCircuit::RoutePoint point = circuit->GetRoutePoint(12);
  EXPECT_EQ(point.position, Vec3(0));
  EXPECT_EQ(point.direction, Vec3(0));
}

TEST_F(WaypointCircuitTest, WaypointsFromChildrenAreSortedByName) {
  engine::SceneObject* path = Create("Path");
  auto* circuit = path->AddComponent<WaypointCircuit>();
  for (const char* name : {"Node 10", "node 03", "Node 02", "Node 01"}) Create(name, path);
  Create("Nested", path->children()[0]);

  circuit->AddWaypointsFromChildren();

  std::vector<std::string> names;
  for (const auto& node : circuit->Waypoints()) names.push_back(node->name);
  // Byte order: capitals before lower case; grandchildren are not nodes.
  EXPECT_EQ(names, (std::vector<std::string>{"Node 01", "Node 02", "Node 10", "node 03"}));
}

}  // namespace
