/*
 * Runs the wired onBack event on a back press, then reports the press used.
 */
#include "engine/ui/BackKey.h"

#include "engine/core/Reflection.h"

namespace engine::ui {

void BackKey::Describe(TypeBuilder<BackKey>& type) { type.Field("onBack", &BackKey::onBack); }

bool BackKey::OnBack() {
  onBack.Invoke();
  return true;
}

}  // namespace engine::ui
