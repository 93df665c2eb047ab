#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflection.h"

namespace engine {
class SceneObject;
}

// The bus on the main menu's turntable is the one the player races with: of the display buses
// (each named as its vehicle, like the bus screen's), the one stored as the player's vehicle is
// shown and the others hidden. A name that is none of them (nothing chosen yet, or a vehicle of
// another menu) shows the first.
class ChosenBusShowcase : public engine::Component {
 public:
  std::vector<engine::Ref<engine::SceneObject>> buses;

  static void Describe(engine::TypeBuilder<ChosenBusShowcase>& type);

  // The display bus showing now, if any.
  engine::SceneObject* Shown() const;

 protected:
  void OnStart() override;
};
