/*
 * Registers no fields or methods: the component is purely a marker.
 */
#include "race/CheckpointContainer.h"

void CheckpointContainer::Describe(engine::TypeBuilder<CheckpointContainer>& /*type*/) {}
