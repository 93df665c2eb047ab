/*
 * Loads the named scene at normal time scale, so a paused or slowed clock does not carry over.
 */
#include "kit/KitEntrance.h"

#include "engine/core/Engine.h"
#include "engine/core/Time.h"

void KitEntrance::Open() {
  engine::Time::SetTimeScale(1);
  engine::Scenes::Load(sceneName);
}

void KitEntrance::Describe(engine::TypeBuilder<KitEntrance>& type) {
  type.Field("sceneName", &KitEntrance::sceneName);
  type.Method("Open", &KitEntrance::Open);
}
