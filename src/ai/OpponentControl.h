#pragma once

#include "engine/core/Component.h"
#include "engine/core/Reflection.h"

// The computer driver of an opponent's vehicle. For now it only carries the difficulty
// enum the race manager hands out; the driving itself comes with the AI.
class OpponentControl : public engine::Component {
 public:
  enum class AiDifficulty : int { Custom = 0, Easy = 1, Meduim = 2, Hard = 3 };

  static void Describe(engine::TypeBuilder<OpponentControl>& type);
};
