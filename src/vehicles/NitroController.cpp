#include "vehicles/NitroController.h"

#include "vehicles/Car_Controller.h"

engine::Ref<NitroController> NitroController::instance;

void NitroController::Describe(engine::TypeBuilder<NitroController>& type) {
  type.Field("PlayerNitro", &NitroController::PlayerNitro);
  type.Method("OnNitro", &NitroController::OnNitro);
  type.Method("OffNitro", &NitroController::OffNitro);
}

void NitroController::OnCreate() { instance = this; }

void NitroController::OnNitro() { SetNitro(true); }

void NitroController::OffNitro() { SetNitro(false); }

void NitroController::SetNitro(bool on) {
  PlayerNitro = on;
  // A button pressed before any car exists (or after it is gone) has nothing to switch.
  if (Car_Controller* car = Car_Controller::instance.get()) car->usingNitro = on;
}
