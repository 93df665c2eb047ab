#pragma once

#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"

// Keeps the overhead minimap camera over the player's vehicle, at a fixed height, and turns
// it with the vehicle when asked.
class MinimapFollowTarget : public engine::Component {
 public:
  engine::Ref<engine::SceneObject> target;
  float height = 100;  // absolute, metres
  bool followPosition = false;
  bool followRotation = false;

  static void Describe(engine::TypeBuilder<MinimapFollowTarget>& type);

 protected:
  void OnUpdate() override;
  void OnLateUpdate() override;
};
