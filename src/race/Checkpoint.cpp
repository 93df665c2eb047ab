/*
 * Registers a checkpoint's kind and time bonus as reflected fields.
 */
#include "race/Checkpoint.h"

void Checkpoint::Describe(engine::TypeBuilder<Checkpoint>& type) {
  type.Field("checkpointType", &Checkpoint::checkpointType);
  type.Field("timeToAdd", &Checkpoint::timeToAdd);
}
