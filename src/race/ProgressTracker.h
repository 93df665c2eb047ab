#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Reflection.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "race/WaypointCircuit.h"

class Statistics;

// A racer's distance along the circuit, kept without ever jumping across the track, its
// share of the race for ranking, and the look-ahead target the AI steers at and the
// statistics record registers nodes with.
class ProgressTracker : public engine::Component {
 public:
  engine::Ref<WaypointCircuit> circuit;
  float lookAheadForTargetOffset = 20;
  float lookAheadForTargetFactor = 0.1f;
  float lookAheadForSpeedOffset = 20;
  float lookAheadForSpeedFactor = 0.5f;
  engine::Ref<engine::SceneObject> target;
  engine::Ref<Statistics> _statistics;
  float progressDistance = 0;
  float raceCompletion = 0;
  engine::Vec3 lastPosition{0, 0, 0};
  float speed = 0;

  WaypointCircuit::RoutePoint progressPoint() const { return progressPoint_; }
  void SetProgressPoint(const WaypointCircuit::RoutePoint& point) { progressPoint_ = point; }

  // Two decimals, halves to the even hundredth.
  static float RoundCompletion(float completion);

  static void Describe(engine::TypeBuilder<ProgressTracker>& type);

 protected:
  void OnCreate() override;
  void OnStart() override;
  void OnUpdate() override;
  void OnDestroy() override;

 private:
  WaypointCircuit::RoutePoint progressPoint_{engine::Vec3(0), engine::Vec3(0)};
};
