#include "vehicles/NitroController.h"

#include "engine/core/Scene.h"
#include "vehicles/Car_Controller.h"
#include "vehicles/Motorbike_Controller.h"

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
  // A bike has no instance of its own: the button reaches the player's, and leaves the buses
  // (the last of which would be an opponent's) alone.
  const engine::SceneObject* player = scene().FindWithTag("Player");
  if (Motorbike_Controller* bike = player ? player->GetComponent<Motorbike_Controller>() : nullptr) {
    bike->usingNitro = on;
    return;
  }
  // A button pressed before any car exists (or after it is gone) has nothing to switch.
  if (Car_Controller* car = Car_Controller::instance.get()) car->usingNitro = on;
}
