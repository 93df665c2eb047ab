#pragma once

#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"

// The bus screen's turntable: spins slowly around the showcased vehicle, and a finger drag
// takes the spin over and zooms the main camera in a little.
class CameraMove2 : public engine::Component {
 public:
  float cameraRotateSpeed = 5;
  engine::Ref<engine::SceneObject> vehicleRoot;
  float x = 0;  // degrees per frame

  static void Describe(engine::TypeBuilder<CameraMove2>& type);

 protected:
  void OnUpdate() override;
};
