#pragma once

#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "engine/core/Sequence.h"

// The first splash: after five seconds of game time it opens the scene the build order puts
// next (build index 1).
class LoadingScript : public engine::Component {
 public:
  static void Describe(engine::TypeBuilder<LoadingScript>& type);

 protected:
  void OnStart() override;

 private:
  engine::Sequence OpenNextScene();
};
