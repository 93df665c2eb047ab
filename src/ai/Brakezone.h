#pragma once

#include "engine/core/Component.h"
#include "engine/core/Reflection.h"

// A trigger volume before a dangerous section: AI drivers inside keep to its speed, in
// their vehicle's own unit.
class Brakezone : public engine::Component {
 public:
  float targetSpeed = 50;

  static void Describe(engine::TypeBuilder<Brakezone>& type);
};
