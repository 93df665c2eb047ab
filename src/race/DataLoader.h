#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Reflection.h"

// Copies the player's choices for the next race (vehicle, name, laps, opponents, difficulty,
// race type) from the preferences store into the race manager when the race scene starts.
class DataLoader : public engine::Component {
 public:
  std::string ResourceFolder = "PlayerVehicles/";

  static void Describe(engine::TypeBuilder<DataLoader>& type);

  // Each setting only when its key is stored; the race manager clamps counts when it spawns.
  void LoadRacePreferences();
};
