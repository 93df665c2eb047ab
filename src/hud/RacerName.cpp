#include "hud/RacerName.h"

#include <cmath>
#include <string>

#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "race/RaceManager.h"

using engine::Vec3;

void RacerName::Initialize() {
  if (!target) return;
  engine::Transform& label = transform();
  const engine::Transform& racer = target->transform();
  // The offset is in world axes here; once parented the label turns with the racer.
  label.SetPosition(racer.position() + positionOffset);
  Vec3 angles = engine::math::ToEuler(label.rotation());
  angles.y = engine::math::ToEuler(racer.rotation()).y;
  label.SetEulerAngles(angles);
  object().SetParent(target.get(), true);
  target_stats = target->GetComponent<Statistics>();
  player = scene().FindWithTag("Player");
}

float RacerName::GetDistanceFromPlayer() const {
  if (!player) return 0;
  return glm::distance(transform().position(), player->transform().position());
}

bool RacerName::IsPlayerAhead() const {
  if (!player || !target) return false;
  return player->transform().InverseTransformPoint(target->transform().position()).z < 0;
}

bool RacerName::IsVisible(float distance) const {
  if (distance > visibleDistance || IsPlayerAhead()) return false;
  if (displayMode == DisplayMode::AlwaysDisplay) return true;
  // Only the racer exactly one place ahead of the player.
  const Statistics* own = player->GetComponent<Statistics>();
  return own && target_stats && own->rank == target_stats->rank + 1;
}

void RacerName::OnUpdate() {
  if (!player || !target) return;
  const bool visible = IsVisible(GetDistanceFromPlayer());
  if (visible) Display();
  const RaceManager* manager = RaceManager::instance.get();
  ShowParts(manager && manager->_raceState == RaceManager::RaceState::Racing && visible);
}

void RacerName::Display() {
  if (target_stats) {
    if (racerPosition) racerPosition->text = std::to_string(target_stats->rank);
    if (racerName) racerName->text = target_stats->racerDetails.racerName;
  }
  // Whole metres, cut toward zero: 29.9 m reads 29M.
  const long long metres = static_cast<long long>(std::trunc(GetDistanceFromPlayer()));
  if (racerDistance) racerDistance->text = std::to_string(metres) + "M";
}

void RacerName::ShowParts(bool shown) {
  for (engine::SceneObject* part : object().children()) {
    if (part->activeSelf() != shown) part->SetActive(shown);
  }
}

void RacerName::Describe(engine::TypeBuilder<RacerName>& type) {
  type.Field("displayMode", &RacerName::displayMode);
  type.Field("target", &RacerName::target);
  type.Field("target_stats", &RacerName::target_stats);
  type.Field("racerPosition", &RacerName::racerPosition);
  type.Field("racerName", &RacerName::racerName);
  type.Field("racerDistance", &RacerName::racerDistance);
  type.Field("positionOffset", &RacerName::positionOffset);
  type.Field("visibleDistance", &RacerName::visibleDistance);
  type.Field("player", &RacerName::player);
  type.Method("Initialize", &RacerName::Initialize);
  type.Method("Display", &RacerName::Display);
}
