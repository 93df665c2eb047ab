#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Reflection.h"

// The door from the game's own menus into the kit menu: a button calls Open.
class KitEntrance : public engine::Component {
 public:
  std::string sceneName = "KitMenu";

  static void Describe(engine::TypeBuilder<KitEntrance>& type);

  void Open();
};
