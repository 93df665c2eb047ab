#pragma once

#include "cameras/CameraMode.h"
#include "engine/core/Component.h"
#include "engine/core/Reflection.h"

// Marks a child of a vehicle template as a camera placement: its pose is the view. A
// first-person placement lets the player turn the head; anything else is a fixed view.
class ChildCameraPosition : public engine::Component {
 public:
  CameraMode mode = CameraMode::Fixed;

  static void Describe(engine::TypeBuilder<ChildCameraPosition>& type);
};
