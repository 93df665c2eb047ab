#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Reflection.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"

// The closed loop of waypoint nodes that defines a track, smoothed into a route that can be
// queried by distance along the lap. Progress trackers query it every frame, so the queries
// only read tables built once at creation.
class WaypointCircuit : public engine::Component {
 public:
  struct WaypointList {
    engine::Ref<WaypointCircuit> circuit;
    std::vector<engine::Ref<engine::SceneObject>> items;

    static void Describe(engine::TypeBuilder<WaypointList>& type);
  };

  struct RoutePoint {
    engine::Vec3 position{0};
    engine::Vec3 direction{0};

    RoutePoint(const engine::Vec3& routePosition, const engine::Vec3& routeDirection)
        : position(routePosition), direction(routeDirection) {}
  };

  // Orders nodes by object name so designers can name them in lap order. A plain byte-wise
  // comparison: node names are ASCII, and the same order on every machine matters more
  // than a locale's idea of alphabetical.
  struct TransformNameComparer {
    int Compare(const engine::SceneObject* a, const engine::SceneObject* b) const;
    bool operator()(const engine::SceneObject* a, const engine::SceneObject* b) const { return Compare(a, b) < 0; }
  };

  WaypointList waypointList;
  std::vector<float> distances;
  int numPoints = 0;
  std::vector<engine::Vec3> points;
  // Scratch state of the last route query.
  int p0n = 0;
  int p1n = 0;
  int p2n = 0;
  int p3n = 0;
  float i = 0;
  engine::Vec3 P0{0};
  engine::Vec3 P1{0};
  engine::Vec3 P2{0};
  engine::Vec3 P3{0};
  bool showPath = true;
  float pathSmoothness = 100;
  engine::Color pathColor = engine::Color::Yellow();

  // Length of one lap; filled by the first route query while it is 0.
  float Length() const { return length_; }
  void SetLength(float value) { length_ = value; }
  const std::vector<engine::Ref<engine::SceneObject>>& Waypoints() const { return waypointList.items; }

  RoutePoint GetRoutePoint(float dist);
  engine::Vec3 GetRoutePosition(float dist);
  static engine::Vec3 CatmullRom(const engine::Vec3& p0, const engine::Vec3& p1, const engine::Vec3& p2,
                                 const engine::Vec3& p3, float i);
  void CachePositionsAndDistances();
  // Design-time: the circuit's direct children, in name order, become the nodes.
  void AddWaypointsFromChildren();

  static void Describe(engine::TypeBuilder<WaypointCircuit>& type);

 protected:
  void OnCreate() override;

 private:
  float length_ = 0;
  // Whether `distances` climbs, worked out once for the table it was worked out for (kept,
  // like the length, while the table is; CachePositionsAndDistances makes a new one).
  bool sorted_ = false;
  const float* sortedFor_ = nullptr;
  size_t sortedCount_ = 0;
  // The segment the last lookup ended in: most lookups land in it again.
  int lastPoint_ = 0;
};
