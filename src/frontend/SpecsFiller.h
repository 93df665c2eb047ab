#pragma once

#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "engine/core/Ref.h"
#include "engine/ui/Image.h"

// A bus's stats bars on the bus screen: each grows to its limit over up to three seconds
// whenever the panel shows.
class SpecsFiller : public engine::Component {
 public:
  engine::Ref<engine::ui::Image> Speed;
  engine::Ref<engine::ui::Image> Braking;
  engine::Ref<engine::ui::Image> Handling;
  float SpeedLimit = 0;
  float BrakeLimit = 0;
  float HandleLimit = 0;
  bool once = false;

  static void Describe(engine::TypeBuilder<SpecsFiller>& type);

 protected:
  void OnUpdate() override;
  void OnDisable() override;
};
