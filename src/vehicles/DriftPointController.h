#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflection.h"

namespace engine {
class Rigidbody;
struct Collision;
}  // namespace engine

class Car_Controller;
class Statistics;

// A car's drift score in a drift race. The controller says every frame whether the rear
// wheels slide; sliding above the minimum speed earns points, long drifts raise the
// multiplier, a drift is banked once the car has stopped sliding for a while, and a crash
// loses it. The totals are what the HUD, the results and the medal grading read.
class DriftPointController : public engine::Component {
 public:
  engine::Ref<Statistics> stats;
  engine::Ref<Car_Controller> controller;
  engine::Ref<engine::Rigidbody> rigid;
  // Written by the car controller: the rear wheels slide this frame.
  bool drifting = false;
  // Miles per hour, whatever unit the car shows.
  float minDriftSpeed = 10;
  float driftSuccessTime = 3;
  float multiplyRate = 5;
  int maxMultiply = 10;
  int driftMultiplier = 1;
  float lastMultiply = 0;
  float totalDriftPoints = 0;
  float currentDriftPoints = 0;
  float currentDriftTime = 0;
  float bestDrift = 0;
  float longestDrift = 0;
  float driftSuccessCounter = 0;
  float lastcrash = 0;
  bool countedLastDrift = false;
  bool countedFinalDrift = false;

  // Points per second of sliding, before the multiplier.
  static constexpr float kPointsPerSecond = 500;
  // Impacts slower than this (relative, metres per second) leave a drift alone.
  static constexpr float kCrashSpeed = 5;

  void SuccessfulDrift();
  void FailedDrift();
  // One multiplier step check, as the frame update makes it.
  void CountDriftMultiplier();

  static void Describe(engine::TypeBuilder<DriftPointController>& type);

 protected:
  void OnEnable() override;
  void OnStart() override;
  void OnUpdate() override;
  void OnCollisionEnter(const engine::Collision& collision) override;

 private:
  bool Scoring() const;
  void ShowStatus(const std::string& info, bool good) const;
};
