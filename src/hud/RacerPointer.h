#pragma once

#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"

// A marker that hovers over its racer at a fixed altitude and turns with the racer's
// heading, whatever the racer does over bumps and jumps.
class RacerPointer : public engine::Component {
 public:
  engine::Ref<engine::SceneObject> target;
  float height = 25;  // metres above the racer's starting height
  // While the racers wait on the grid the marker sits this far over its racer's roof
  // instead, close enough to read as that bus's own, and rises to `height` once the race
  // is on; 0 keeps it at `height` throughout.
  float gridClearance = 0;
  float wantedHeight = 0;

  static void Describe(engine::TypeBuilder<RacerPointer>& type);

 protected:
  void OnStart() override;
  void OnUpdate() override;

 private:
  float Altitude() const;

  float gridHeight_ = 0;  // the altitude just over the roof
};
