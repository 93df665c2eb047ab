#include "hud/RacerPointer.h"

#include <glm/glm.hpp>

#include "engine/core/Math.h"
#include "engine/core/Transform.h"

void RacerPointer::OnStart() {
  if (target) wantedHeight = target->transform().position().y + height;
}

void RacerPointer::OnUpdate() {
  if (!target) return;
  const engine::Transform& racer = target->transform();
  const engine::Vec3 at = racer.position();
  transform().SetPosition({at.x, wantedHeight, at.z});
  // The turn about the vertical axis alone.
  const engine::Quat rotation = racer.rotation();
  const engine::Quat heading(rotation.w, 0, rotation.y, 0);
  const float length = glm::length(heading);
  // A racer upside down with its nose level has no heading left in it: the pointer keeps
  // the last one instead of turning to nonsense.
  if (length < 1e-4f) return;
  transform().SetRotation(heading / length);
}

void RacerPointer::Describe(engine::TypeBuilder<RacerPointer>& type) {
  type.Field("target", &RacerPointer::target);
  type.Field("height", &RacerPointer::height);
  type.Field("wantedHeight", &RacerPointer::wantedHeight);
}
