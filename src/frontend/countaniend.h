#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflection.h"

namespace engine {
class SceneObject;
}

// On the start countdown's animation: what the countdown stands in for (the camera view and the
// HUD it names) stays hidden while it plays; its last event, `off`, brings them back and puts
// the animation away.
class countaniend : public engine::Component {
 public:
  engine::Ref<engine::SceneObject> PlayerCam;
  engine::Ref<engine::SceneObject> Canvas;

  static void Describe(engine::TypeBuilder<countaniend>& type);

  void off();

 protected:
  void OnStart() override;
};
