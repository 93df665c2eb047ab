/*
 * Hides two named objects in OnStart and shows them again in off, which deactivates its own object
 * last; a reference left unset is skipped.
 */
#include "frontend/countaniend.h"

#include "engine/core/SceneObject.h"

void countaniend::OnStart() {
  if (PlayerCam) PlayerCam->SetActive(false);
  if (Canvas) Canvas->SetActive(false);
}

void countaniend::off() {
  if (PlayerCam) PlayerCam->SetActive(true);
  if (Canvas) Canvas->SetActive(true);
  object().SetActive(false);
}

void countaniend::Describe(engine::TypeBuilder<countaniend>& type) {
  type.Field("PlayerCam", &countaniend::PlayerCam);
  type.Field("Canvas", &countaniend::Canvas);
  type.Method("off", &countaniend::off);
}
