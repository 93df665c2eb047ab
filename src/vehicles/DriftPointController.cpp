/*
 * Turns frames of sliding into a running drift, held as points, seconds and a multiplier, and
 * either banks it into the totals or throws it away. OnUpdate moves the drift along only while the
 * race is in its Racing state, and Scoring decides which way a frame goes. A break in the sliding
 * starts a wait rather than ending the drift. SuccessfulDrift runs when that wait is over or the
 * racer finishes, FailedDrift when a collision is hard enough.
 */
#include "vehicles/DriftPointController.h"

#include <cmath>

#include "engine/core/EventLog.h"
#include "engine/core/Time.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "hud/RaceUI.h"
#include "race/RaceManager.h"
#include "race/Statistics.h"
#include "vehicles/Car_Controller.h"
#include "vehicles/Motorbike_Controller.h"

namespace {

constexpr float kMilesPerHour = 2.237f;

}  // namespace

void DriftPointController::OnEnable() {
  // Drift scoring is for cars: a two-wheeler leaning through a bend is not sliding.
  if (GetComponent<Motorbike_Controller>()) SetEnabled(false);
}

void DriftPointController::OnStart() {
  controller = GetComponent<Car_Controller>();
  stats = GetComponent<Statistics>();
  rigid = GetComponent<engine::Rigidbody>();
  // Nothing is waiting to be banked yet; starting true keeps the idle seconds before the first
  // slide from reaching SuccessfulDrift.
  countedLastDrift = true;
  driftMultiplier = 1;
  lastMultiply = multiplyRate;
}

bool DriftPointController::Scoring() const {
  if (!drifting) return false;
  const float speed = rigid ? glm::length(rigid->velocity()) * kMilesPerHour : 0.0f;
  // The negated comparison also rejects a NaN speed; a missing rigidbody gives 0, which fails any
  // minimum of zero or more.
  if (!(speed > minDriftSpeed)) return false;
  return !(stats && stats->goingWrongway);
}

void DriftPointController::OnUpdate() {
  const RaceManager* manager = RaceManager::instance.get();
  if (!manager || manager->_raceState != RaceManager::RaceState::Racing) return;
  const float dt = engine::Time::deltaTime();

  if (Scoring()) {
    // Sliding on a penalty surface holds the drift as it is: no points, no waiting either.
    if (controller && controller->onPenaltySurface) return;
    countedLastDrift = false;
    currentDriftPoints += kPointsPerSecond * dt;
    currentDriftTime += dt;
    // Each scoring frame restarts the wait, so with the default 3 seconds two slides 2 seconds
    // apart make one drift.
    driftSuccessCounter = 0;
    CountDriftMultiplier();
  } else if (driftSuccessCounter >= driftSuccessTime) {
    // A failed drift also arrives here uncounted; its points are already 0, so SuccessfulDrift
    // returns at once.
    if (countedLastDrift) return;
    countedLastDrift = true;
    SuccessfulDrift();
  } else {
    driftSuccessCounter += dt;
  }

  // An open drift is banked at the finish without the wait. If the branch above has just banked it
  // the points are 0, so it cannot count twice.
  if (stats && stats->finishedRace && currentDriftPoints > 0 && !countedFinalDrift) {
    countedFinalDrift = true;
    SuccessfulDrift();
  }
}

void DriftPointController::CountDriftMultiplier() {
  // With a rate of 5 the multiplier becomes 2 just past 5 seconds, 3 past 10, and reaches the cap
  // of 10 past 45.
  if (driftMultiplier < maxMultiply && currentDriftTime > lastMultiply) {
    driftMultiplier += 1;
    lastMultiply += multiplyRate;
  }
}

void DriftPointController::SuccessfulDrift() {
  if (currentDriftPoints <= 0) return;
  if (currentDriftTime > longestDrift) longestDrift = currentDriftTime;
  const float score = currentDriftPoints * static_cast<float>(driftMultiplier);
  if (score > bestDrift) bestDrift = score;
  // The fraction is dropped before multiplying, but only for the total: 1234.5 points at 2 add
  // 2468 here, while bestDrift compares 2469.
  totalDriftPoints += static_cast<float>(driftMultiplier) * std::trunc(currentDriftPoints);
  // Comes after the total is raised, because ShowStatus sends the total with the event.
  ShowStatus("+ " + RaceUI::FormatN0(score), true);
  driftMultiplier = 1;
  currentDriftPoints = 0;
  currentDriftTime = 0;
  lastMultiply = multiplyRate;
}

void DriftPointController::FailedDrift() {
  ShowStatus("Drift Failed!", false);
  currentDriftPoints = 0;
  currentDriftTime = 0;
  driftMultiplier = 1;
  lastMultiply = multiplyRate;
}

void DriftPointController::ShowStatus(const std::string& info, bool good) const {
  engine::EventLog::Emit("drift", {{"racer", stats ? RaceManager::RacerLabel(*stats) : object().name},
                                   {"text", info},
                                   {"total", totalDriftPoints}});
  const engine::Color colour = good ? engine::Color::Green() : engine::Color::Red();
  if (RaceUI* hud = RaceUI::instance.get()) hud->StartDriftRaceInfo(info, colour);
}

void DriftPointController::OnCollisionEnter(const engine::Collision& collision) {
  const float now = engine::Time::time();
  if (now <= lastcrash) return;
  // lastcrash holds the end of a one-second quiet window, not the moment of impact, and mild
  // impacts open it too.
  lastcrash = now + 1;
  if (currentDriftTime > 0 && glm::length(collision.relativeVelocity) >= kCrashSpeed) FailedDrift();
}

void DriftPointController::Describe(engine::TypeBuilder<DriftPointController>& type) {
  type.Field("stats", &DriftPointController::stats);
  type.Field("controller", &DriftPointController::controller);
  type.Field("rigid", &DriftPointController::rigid);
  type.Field("drifting", &DriftPointController::drifting);
  type.Field("minDriftSpeed", &DriftPointController::minDriftSpeed);
  type.Field("driftSuccessTime", &DriftPointController::driftSuccessTime);
  type.Field("multiplyRate", &DriftPointController::multiplyRate);
  type.Field("maxMultiply", &DriftPointController::maxMultiply);
  type.Field("driftMultiplier", &DriftPointController::driftMultiplier);
  type.Field("lastMultiply", &DriftPointController::lastMultiply);
  type.Field("totalDriftPoints", &DriftPointController::totalDriftPoints);
  type.Field("currentDriftPoints", &DriftPointController::currentDriftPoints);
  type.Field("currentDriftTime", &DriftPointController::currentDriftTime);
  type.Field("bestDrift", &DriftPointController::bestDrift);
  type.Field("longestDrift", &DriftPointController::longestDrift);
  type.Field("driftSuccessCounter", &DriftPointController::driftSuccessCounter);
  type.Field("lastcrash", &DriftPointController::lastcrash);
  type.Field("countedLastDrift", &DriftPointController::countedLastDrift);
  type.Field("countedFinalDrift", &DriftPointController::countedFinalDrift);
  type.Method("SuccessfulDrift", &DriftPointController::SuccessfulDrift);
  type.Method("FailedDrift", &DriftPointController::FailedDrift);
  type.Method("CountDriftMultiplier", &DriftPointController::CountDriftMultiplier);
}
