/*
 * Each enable starts a fresh sequence that waits in real time and then deactivates the object it
 * sits on.
 */
#include "frontend/LoadingOverlay.h"

#include "engine/core/SceneObject.h"

void LoadingOverlay::OnEnable() { StartSequence(HideSoon()); }

engine::Sequence LoadingOverlay::HideSoon() {
  co_await engine::WaitRealSeconds{seconds};
  object().SetActive(false);
}

void LoadingOverlay::Describe(engine::TypeBuilder<LoadingOverlay>& type) {
  type.Field("seconds", &LoadingOverlay::seconds);
}
