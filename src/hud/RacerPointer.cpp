#include "hud/RacerPointer.h"

#include <algorithm>
#include <cmath>

#include <glm/glm.hpp>

#include "engine/core/Math.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/MeshRenderer.h"
#include "race/RaceManager.h"

namespace {

// How fast the marker climbs from the roof to its race altitude, as a share of the way left
// per second: most of the climb is over in half a second.
constexpr float kRiseRate = 6;

// The top of everything drawn of the racer; its origin's height when nothing is drawn.
float RoofOf(const engine::SceneObject& racer) {
  float roof = -INFINITY;
  auto take = [&roof](const engine::SceneObject& part) {
    if (const auto* renderer = part.GetComponent<engine::MeshRenderer>(); renderer && renderer->enabled()) {
      roof = std::max(roof, renderer->bounds().max().y);
    }
  };
  take(racer);
  for (const engine::SceneObject* part : racer.Descendants(false)) take(*part);
  return std::isfinite(roof) ? roof : racer.transform().position().y;
}

bool RacersOnTheGrid() {
  const RaceManager* race = RaceManager::instance.get();
  return race && !race->raceStarted;
}

}  // namespace

void RacerPointer::OnStart() {
  if (!target) return;
  wantedHeight = target->transform().position().y + height;
  gridHeight_ = RoofOf(*target) + gridClearance;
  const engine::Vec3 at = transform().position();
  transform().SetPosition({at.x, gridClearance > 0 && RacersOnTheGrid() ? gridHeight_ : wantedHeight, at.z});
}

float RacerPointer::Altitude() const {
  if (gridClearance <= 0) return wantedHeight;
  if (RacersOnTheGrid()) return gridHeight_;
  const float y = transform().position().y;
  const float risen = y + (wantedHeight - y) * std::min(engine::Time::deltaTime() * kRiseRate, 1.0f);
  return std::abs(wantedHeight - risen) < 0.01f ? wantedHeight : risen;
}

void RacerPointer::OnUpdate() {
  if (!target) return;
  const engine::Transform& racer = target->transform();
  const engine::Vec3 at = racer.position();
  transform().SetPosition({at.x, Altitude(), at.z});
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
  type.Field("gridClearance", &RacerPointer::gridClearance);
  type.Field("wantedHeight", &RacerPointer::wantedHeight);
}
