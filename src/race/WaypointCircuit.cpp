/*
 * Finds the position and heading at a given distance along the lap. CachePositionsAndDistances
 * turns the nodes into parallel tables of position and running length, with one extra entry that
 * closes the loop. GetRoutePosition wraps the distance to one lap, finds its segment and curves
 * through four neighbouring nodes. Queries write their working values into the object, so calls on
 * one circuit must not overlap.
 */
#include "race/WaypointCircuit.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Transform.h"

using engine::Vec3;

void WaypointCircuit::WaypointList::Describe(engine::TypeBuilder<WaypointList>& type) {
  type.Field("circuit", &WaypointList::circuit);
  type.Field("items", &WaypointList::items);
}

// Byte order puts "Node 10" before "Node 2", so numbers in names need leading zeros. Neither
// pointer may be null.
int WaypointCircuit::TransformNameComparer::Compare(const engine::SceneObject* a, const engine::SceneObject* b) const {
  return a->name.compare(b->name);
}

void WaypointCircuit::OnCreate() {
  // There is no editor drawing pass to set the back reference, so the circuit sets it here.
  waypointList.circuit = this;
  if (waypointList.items.size() >= 2) CachePositionsAndDistances();
  numPoints = static_cast<int>(waypointList.items.size());
}

void WaypointCircuit::CachePositionsAndDistances() {
  const size_t count = waypointList.items.size();
  points.assign(count + 1, Vec3(0));
  distances.assign(count + 1, 0.0f);
  // A refill can reuse the same buffer at the same size, which the pointer and count would not
  // show as a change.
  sortedFor_ = nullptr;
  if (count == 0) return;
  float accumulated = 0;
  // The last pass wraps to the first node: four nodes in a 10 m square give 0, 10, 20, 30, 40.
  for (size_t k = 0; k <= count; ++k) {
    engine::SceneObject* a = waypointList.items[k % count].get();
    engine::SceneObject* b = waypointList.items[(k + 1) % count].get();
    if (a && b) {
      const Vec3 from = a->transform().position();
      const Vec3 to = b->transform().position();
      points[k] = from;
      distances[k] = accumulated;
      accumulated += glm::length(to - from);
    }
  }
}

Vec3 WaypointCircuit::GetRoutePosition(float dist) {
  // Fewer than two nodes means no route; answer without reading past the tables.
  if (distances.size() < 3 || points.size() != distances.size()) return points.empty() ? Vec3(0) : points[0];
  const int count = static_cast<int>(distances.size()) - 1;

  if (length_ == 0) length_ = distances[count];

  float d = 0;
  // floor brings negative distances into the lap too: -5 on a 40 m lap becomes 35.
  if (length_ > 0) d = std::clamp(dist - std::floor(dist / length_) * length_, 0.0f, length_);

  // The first point at or past d: the distances climb along the route, so a binary search
  // finds it (a table that does not climb, typed by hand, is walked as before).
  if (sortedFor_ != distances.data() || sortedCount_ != distances.size()) {
    sorted_ = std::is_sorted(distances.begin(), distances.end());
    sortedFor_ = distances.data();
    sortedCount_ = distances.size();
  }
  int point = 0;
  if (sorted_) {
    // The first point at or past d is the last lookup's when d lies in that point's segment.
    const int last = lastPoint_;
    if (last >= 1 && last < count && distances[last - 1] < d && d <= distances[last]) {
      point = last;
    } else {
      // The search leaves out the closing entry; for a d past the last node it returns count, the
      // closing segment.
      point = static_cast<int>(std::lower_bound(distances.begin(), distances.begin() + count, d) - distances.begin());
      lastPoint_ = point;
    }
  } else {
    while (point < count && distances[point] < d) ++point;
  }

  p1n = (point - 1 + count) % count;
  p2n = point;

  // Reads `point` unwrapped, so the closing segment ends at the lap length: in that square, d = 35
  // gives (35 - 30) / 10 = 0.5. At d = 0 the node before is 3, and (0 - 30) / -30 = 1 lands on
  // node 0.
  const float span = distances[point] - distances[p1n];
  i = span == 0 ? 0.0f : std::clamp((d - distances[p1n]) / span, 0.0f, 1.0f);

  p0n = (point - 2 + count) % count;
  p3n = (point + 1) % count;
  p2n = p2n % count;

  P0 = points[p0n];
  P1 = points[p1n];
  P2 = points[p2n];
  P3 = points[p3n];
  return CatmullRom(P0, P1, P2, P3, i);
}

// The heading comes from a second query 0.1 further on, so the scratch fields afterwards describe
// that point. Points that coincide give a zero direction.
WaypointCircuit::RoutePoint WaypointCircuit::GetRoutePoint(float dist) {
  const Vec3 position = GetRoutePosition(dist);
  const Vec3 ahead = GetRoutePosition(dist + 0.1f);
  const Vec3 delta = ahead - position;
  const float length = glm::length(delta);
  return RoutePoint(position, length > 1e-5f ? delta / length : Vec3(0));
}

// Gives p1 at i = 0 and p2 at i = 1, so the route passes through its nodes; p0 and p3 shape the
// bend between.
Vec3 WaypointCircuit::CatmullRom(const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& p3, float i) {
  return 0.5f * (2.0f * p1 + (-p0 + p2) * i + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * i * i +
                 (-p0 + 3.0f * p1 - 3.0f * p2 + p3) * i * i * i);
}

// Replaces the list but not the tables, which change when CachePositionsAndDistances runs.
void WaypointCircuit::AddWaypointsFromChildren() {
  std::vector<engine::SceneObject*> children = object().children();
  std::stable_sort(children.begin(), children.end(), TransformNameComparer());
  waypointList.items.assign(children.begin(), children.end());
}

void WaypointCircuit::Describe(engine::TypeBuilder<WaypointCircuit>& type) {
  type.Field("waypointList", &WaypointCircuit::waypointList);
  type.Field("distances", &WaypointCircuit::distances);
  type.Field("numPoints", &WaypointCircuit::numPoints);
  type.Field("points", &WaypointCircuit::points);
  type.Field("p0n", &WaypointCircuit::p0n);
  type.Field("p1n", &WaypointCircuit::p1n);
  type.Field("p2n", &WaypointCircuit::p2n);
  type.Field("p3n", &WaypointCircuit::p3n);
  type.Field("i", &WaypointCircuit::i);
  type.Field("P0", &WaypointCircuit::P0);
  type.Field("P1", &WaypointCircuit::P1);
  type.Field("P2", &WaypointCircuit::P2);
  type.Field("P3", &WaypointCircuit::P3);
  type.Field("showPath", &WaypointCircuit::showPath);
  type.Field("pathSmoothness", &WaypointCircuit::pathSmoothness);
  type.Field("pathColor", &WaypointCircuit::pathColor);
}
