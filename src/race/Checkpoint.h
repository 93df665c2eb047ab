#pragma once

#include "engine/core/Component.h"
#include "engine/core/Reflection.h"

// A trigger volume on the track: speed traps count in speed-trap races, time checkpoints
// in checkpoint races.
class Checkpoint : public engine::Component {
 public:
  enum class CheckpointType : int { Speedtrap = 0, TimeCheckpoint = 1 };

  CheckpointType checkpointType = CheckpointType::Speedtrap;
  float timeToAdd = 10;

  static void Describe(engine::TypeBuilder<Checkpoint>& type);
};
