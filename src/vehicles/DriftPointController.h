#pragma once

#include "engine/core/Component.h"
#include "engine/core/Reflection.h"

// The drift scorer of a vehicle. For now it only holds the figures the rank manager grades and
// the HUD shows; the scoring itself comes with the vehicles' drift work.
class DriftPointController : public engine::Component {
 public:
  int driftMultiplier = 1;
  float totalDriftPoints = 0;
  float currentDriftPoints = 0;
  float bestDrift = 0;
  float longestDrift = 0;

  static void Describe(engine::TypeBuilder<DriftPointController>& type);
};
