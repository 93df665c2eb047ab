#pragma once

#include "engine/core/Component.h"
#include "engine/core/Reflection.h"

// Marks the parent object of a track's checkpoints.
class CheckpointContainer : public engine::Component {
 public:
  static void Describe(engine::TypeBuilder<CheckpointContainer>& type);
};
