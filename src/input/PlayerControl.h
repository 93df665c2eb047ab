#pragma once

#include "engine/core/Component.h"
#include "engine/core/Reflection.h"

// The player's driver of a vehicle. For now only its presence and its enabled flag matter:
// the race switches a racer between it and the AI; reading input comes with the input work.
class PlayerControl : public engine::Component {
 public:
  static void Describe(engine::TypeBuilder<PlayerControl>& type);
};
