/*
 * Runs the approach and start of a time trial. OnStart puts the race in its racing state and gives
 * the vehicle to the AI or the player; the first touch of the finish line then launches a sequence
 * that starts the race and ghost recording, hands control to the player and finally removes this
 * component.
 */
#include "race/TimeTrialConfig.h"

#include "audio/SoundManager.h"
#include "cameras/CameraManager.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collider.h"
#include "hud/RaceUI.h"
#include "race/RaceManager.h"
#include "race/Statistics.h"
#include "replay/GhostVehicle.h"
#include "vehicles/Car_Controller.h"
#include "vehicles/VehicleControls.h"

void TimeTrialConfig::OnStart() {
  RaceManager* manager = RaceManager::instance.get();
  if (manager) manager->SwitchRaceState(RaceManager::RaceState::Racing);
  if (CameraManager* cameras = CameraManager::instance.get()) cameras->ActivatePlayerCamera();

  if (Statistics* stats = GetComponent<Statistics>()) {
    if (manager && manager->timeTrialAutoDrive) {
      stats->AIMode();
      RaceUI::PostRaceInfo("Auto Drive...", 5, engine::Color::White());
    } else {
      stats->PlayerMode();
    }
  }
  SetControllable(true);
}

void TimeTrialConfig::SetControllable(bool controllable) {
  vehicle_controls::ForEach(object(), [&](auto& vehicle) { vehicle.controllable = controllable; });
}

void TimeTrialConfig::OnTriggerEnter(engine::Collider& other) { EnterTrigger(other.object()); }

void TimeTrialConfig::EnterTrigger(engine::SceneObject& other) {
  // Covers both the second while the sequence runs and the time after removal, so the race cannot
  // be started twice.
  if (runningRoutine || destroyed()) return;
  if (!other.CompareTag("FinishLine") && !other.CompareTag("Finish")) return;
  StartSequence(StartTimeTrial());
}

engine::Sequence TimeTrialConfig::StartTimeTrial() {
  // Set ahead of the wait, during which EnterTrigger relies on it.
  runningRoutine = true;
  RaceUI::PostCountDownText("GO!");
  if (SoundManager* sounds = SoundManager::instance.get()) sounds->PlayDefaultSound(sounds->defaultSounds.startRaceSound);
  if (RaceManager* manager = RaceManager::instance.get()) manager->StartRace();
  if (GhostVehicle* ghost = GetComponent<GhostVehicle>()) ghost->record = true;
  // Ends the automatic approach; a vehicle without an AI driver is left as it is.
  if (Statistics* stats = GetComponent<Statistics>()) stats->PlayerMode();
  co_await engine::WaitSeconds{1};
  RaceUI::PostCountDownText("");
  // Removes only this component, so later crossings are left to Statistics as laps.
  scene().Destroy(this);
}

void TimeTrialConfig::Describe(engine::TypeBuilder<TimeTrialConfig>& type) {
  type.Field("runningRoutine", &TimeTrialConfig::runningRoutine);
}
