#pragma once

#include "engine/core/Component.h"
#include "engine/core/Reflection.h"

// The drift scorer of a vehicle. For now it only holds the points the rank manager grades;
// the scoring itself comes with the vehicles' drift work.
class DriftPointController : public engine::Component {
 public:
  float totalDriftPoints = 0;

  static void Describe(engine::TypeBuilder<DriftPointController>& type);
};
