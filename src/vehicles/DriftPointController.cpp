#include "vehicles/DriftPointController.h"

void DriftPointController::Describe(engine::TypeBuilder<DriftPointController>& type) {
  type.Field("totalDriftPoints", &DriftPointController::totalDriftPoints);
}
