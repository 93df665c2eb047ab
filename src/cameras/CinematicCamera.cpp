/*
 * Picks a group of camera spots by race type at the start, then films the target from the nearest
 * spot each frame. OnStart fills cameraPositions, OnUpdate looks for the player until there is a
 * target, and OnLateUpdate moves, aims and zooms. Without a target or spots the camera stays where
 * it is.
 */
#include "cameras/CinematicCamera.h"

#include <limits>
#include <string>

#include "cameras/CameraMath.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "race/RaceManager.h"

namespace {

// The result indexes Cinematic_Camera. Checkpoints shares group 0 with Circuit, and Drift shares
// group 1 with LapKnockout, so seven race types need five groups.
int GroupFor(RaceManager::RaceType raceType) {
  switch (raceType) {
    case RaceManager::RaceType::Circuit: return 0;
    case RaceManager::RaceType::LapKnockout: return 1;
    case RaceManager::RaceType::TimeTrial: return 2;
    case RaceManager::RaceType::SpeedTrap: return 3;
    case RaceManager::RaceType::Checkpoints: return 0;
    case RaceManager::RaceType::Elimination: return 4;
    case RaceManager::RaceType::Drift: return 1;
  }
  return 0;
}

}  // namespace

void CinematicCamera::OnStart() {
  if (!CameraPositionsParent) return;
  // The group has to be chosen first, because it replaces CameraPositionsParent, which
  // CollectSpots reads.
  ChooseGroup();
  CollectSpots();
}

void CinematicCamera::ChooseGroup() {
  const RaceManager* manager = RaceManager::instance.get();
  if (!manager) return;  // no race: the group the scene assigned stays
  const int group = GroupFor(manager->_raceType);
  // With three groups assigned, for example, Elimination asks for group 4 and keeps the current
  // parent. An empty slot is treated the same way.
  if (group >= static_cast<int>(Cinematic_Camera.size()) || !Cinematic_Camera[group]) {
    engine::Log::Warning("Cinematic camera has no spot group " + std::to_string(group) +
                         " for this race type; keeping " + CameraPositionsParent->name + ".");
    return;
  }
  CameraPositionsParent = Cinematic_Camera[group];
}

void CinematicCamera::CollectSpots() {
  engine::SceneObject* group = CameraPositionsParent.get();
  rcams.clear();
  cameraPositions.clear();
  // rcams starts with the group object itself, while cameraPositions holds just its descendants,
  // so the parent is never picked as a spot.
  rcams.emplace_back(group);
  for (engine::SceneObject* spot : group->Descendants(false)) {
    rcams.emplace_back(spot);
    cameraPositions.emplace_back(spot);
  }
}

void CinematicCamera::OnUpdate() {
  if (target) return;
  if (engine::SceneObject* player = scene().FindWithTag("Player")) target = player;
}

engine::SceneObject* CinematicCamera::GetClosestCameraPosition() {
  engine::SceneObject* best = nullptr;
  float bestDistance = std::numeric_limits<float>::infinity();
  const engine::Vec3 targetPosition = target ? target->transform().position() : engine::Vec3(0);
  for (const engine::Ref<engine::SceneObject>& spot : cameraPositions) {
    if (!spot) continue;
    const engine::Vec3 offset = spot->transform().position() - targetPosition;
    // Squared lengths order the spots just as true distances do and spare a square root for each
    // one.
    const float squared = glm::dot(offset, offset);
    if (squared < bestDistance) {
      bestDistance = squared;
      best = spot.get();
    }
  }
  closestPosition = best;
  return best;
}

void CinematicCamera::OnLateUpdate() {
  if (!target || cameraPositions.empty()) return;
  engine::SceneObject* spot = GetClosestCameraPosition();
  if (!spot) return;
  engine::Transform& self = transform();
  const engine::Vec3 targetPosition = target->transform().position();
  // The position is set before the aim and the distance are worked out, since both are measured
  // from the new spot.
  self.SetPosition(spot->transform().position());
  self.LookAt(targetPosition);

  auto* camera = GetComponent<engine::Camera>();
  if (!camera) return;
  const float d = glm::length(targetPosition - self.position());
  // Right on top of the spot counts as near: the tightest zoom.
  const float t = d > 0 ? 30.0f / d : 1.0f;
  // At a distance of 60, t is 0.5 and the goal is 45 degrees. From 30 inward Lerp clamps t to 1
  // and the goal stays at 30; far away it approaches 60.
  const float wantedFieldOfView = camera_math::Lerp(60, 30, t);
  // Replays can be paused; the zoom keeps easing.
  camera->fieldOfView = camera_math::Lerp(camera->fieldOfView, wantedFieldOfView, engine::Time::unscaledDeltaTime());
}

void CinematicCamera::Describe(engine::TypeBuilder<CinematicCamera>& type) {
  type.Field("target", &CinematicCamera::target);
  type.Field("Cinematic_Camera", &CinematicCamera::Cinematic_Camera);
  type.Field("CameraPositionsParent", &CinematicCamera::CameraPositionsParent);
  type.Field("rcams", &CinematicCamera::rcams);
  type.Field("cameraPositions", &CinematicCamera::cameraPositions);
  type.Field("closestPosition", &CinematicCamera::closestPosition);
}
