/*
 * Follows one racer along the circuit by nudging a route distance towards where the racer is, then
 * turns that distance into a percentage of the whole race. Each update first smooths the speed,
 * then places the target from last frame's distance, then corrects the distance and the
 * percentage. The target is a separate scene object made in OnCreate and shared with the racer's
 * Statistics.
 */
#include "race/ProgressTracker.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "race/RaceManager.h"
#include "race/Statistics.h"

void ProgressTracker::OnCreate() {
  target = scene().CreateObject("pt");
  if (!circuit) circuit = scene().FindComponent<WaypointCircuit>();
  _statistics = GetComponent<Statistics>();
  if (_statistics) _statistics->target = target;
}

void ProgressTracker::OnStart() {
  // Not done in OnCreate, because RaceManager assigns racer names only after the vehicles have
  // been instantiated.
  if (target && _statistics) target->name = _statistics->racerDetails.racerName + " Progress Tracker";
}

void ProgressTracker::OnUpdate() {
  RaceManager* manager = RaceManager::instance.get();
  if (!manager || !circuit || !target) return;

  const float dt = engine::Time::deltaTime();
  const engine::Vec3 position = transform().position();
  // A frame without time would divide by zero. The weight is the frame time: at 0.02 s a jump from
  // 0 to 10 moves `speed` by 0.2, and the cap at 1 keeps a long frame from overshooting.
  if (dt > 0) {
    const float raw = glm::length(position - lastPosition) / dt;
    speed = speed + (raw - speed) * std::min(dt, 1.0f);
  }

  // With the default factors and a speed of 30, the position is taken 23 units ahead and the
  // heading 35 units ahead.
  target->transform().SetPosition(
      circuit->GetRoutePoint(progressDistance + lookAheadForTargetOffset + lookAheadForTargetFactor * speed).position);
  const engine::Vec3 heading =
      circuit->GetRoutePoint(progressDistance + lookAheadForSpeedOffset + lookAheadForSpeedFactor * speed).direction;
  if (glm::length(heading) > 1e-6f) target->transform().SetRotation(engine::math::LookRotation(heading));

  progressPoint_ = circuit->GetRoutePoint(progressDistance);
  const engine::Vec3 delta = progressPoint_.position - position;
  // Negative once the racer has passed its point: 4 units past it on a straight gives -4, and the
  // distance grows by 2.
  const float along = glm::dot(delta, progressPoint_.direction);
  // Halving the gap each frame follows the racer smoothly; the band from 0 to 5 units keeps
  // a racer just behind its point from dragging it back and forth.
  if (along < 0) {
    progressDistance += glm::length(delta) * 0.5f;
  } else if (along > 5) {
    progressDistance -= glm::length(delta) * 0.5f;
  }
  lastPosition = position;

  if (_statistics && _statistics->finishedRace) {
    raceCompletion = 100;
  } else if (_statistics && _statistics->knockedOut) {
    // frozen where it was knocked out
  } else {
    // With a circuit of 1000 units and 3 laps, a distance of 1500 is 50 percent. A length of zero
    // keeps the previous figure.
    const float raceLength = circuit->Length() * static_cast<float>(manager->totalLaps);
    if (raceLength > 0) raceCompletion = progressDistance / raceLength * 100.0f;
  }
  raceCompletion = RoundCompletion(raceCompletion);
}

void ProgressTracker::OnDestroy() {
  // The target is an object of its own in the scene, so it has to be removed along with the
  // tracker.
  if (target) scene().Destroy(target.get());
}

float ProgressTracker::RoundCompletion(float completion) {
  // nearbyint rounds halves to even in the default rounding mode; the product stays single
  // precision, as the completion itself is.
  const float hundredths = completion * 100.0f;
  // 0.125 becomes 12.5, rounds to 12 and comes back as 0.12.
  return std::nearbyint(hundredths) / 100.0f;
}

// `_statistics` is not listed, since OnCreate looks it up on the racer itself.
void ProgressTracker::Describe(engine::TypeBuilder<ProgressTracker>& type) {
  type.Field("circuit", &ProgressTracker::circuit);
  type.Field("lookAheadForTargetOffset", &ProgressTracker::lookAheadForTargetOffset);
  type.Field("lookAheadForTargetFactor", &ProgressTracker::lookAheadForTargetFactor);
  type.Field("lookAheadForSpeedOffset", &ProgressTracker::lookAheadForSpeedOffset);
  type.Field("lookAheadForSpeedFactor", &ProgressTracker::lookAheadForSpeedFactor);
  type.Field("target", &ProgressTracker::target);
  type.Field("progressDistance", &ProgressTracker::progressDistance);
  type.Field("raceCompletion", &ProgressTracker::raceCompletion);
  type.Field("lastPosition", &ProgressTracker::lastPosition);
  type.Field("speed", &ProgressTracker::speed);
}
