#include "vehicles/DriftPointController.h"

void DriftPointController::Describe(engine::TypeBuilder<DriftPointController>& type) {
  type.Field("driftMultiplier", &DriftPointController::driftMultiplier);
  type.Field("totalDriftPoints", &DriftPointController::totalDriftPoints);
  type.Field("currentDriftPoints", &DriftPointController::currentDriftPoints);
  type.Field("bestDrift", &DriftPointController::bestDrift);
  type.Field("longestDrift", &DriftPointController::longestDrift);
}
