#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflection.h"

// The nitro button of the race scene: pressing and releasing it switches nitro on the car
// controller created last, or on the player's bike when the player rides one.
class NitroController : public engine::Component {
 public:
  static engine::Ref<NitroController> instance;

  bool PlayerNitro = false;

  void OnNitro();
  void OffNitro();

  static void Describe(engine::TypeBuilder<NitroController>& type);

 protected:
  void OnCreate() override;

 private:
  void SetNitro(bool on);
};
