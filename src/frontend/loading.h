#pragma once

#include "engine/core/Component.h"
#include "engine/core/Reflection.h"

// A splash that opens the main menu by name seven seconds after it starts.
class loading : public engine::Component {
 public:
  static void Describe(engine::TypeBuilder<loading>& type);

  void Scene();

 protected:
  void OnStart() override;
};
