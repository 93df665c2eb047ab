/*
 * Switches between the starting grid, player and cinematic cameras and moves one audio listener
 * along with the active one. OnCreate publishes the instance, builds the listener and then fills
 * cameraList, the list that Activate walks. The three public Activate methods differ just in the
 * camera they pass to it. The minimap camera stays outside that list, and OnUpdate sets it from
 * the race state instead.
 */
#include "cameras/CameraManager.h"

#include <algorithm>

#include "cameras/PlayerCamera.h"
#include "engine/core/Scene.h"
#include "race/RaceManager.h"

engine::Ref<CameraManager> CameraManager::instance;

void CameraManager::OnCreate() {
  instance = this;
  CreateAudioListener();
  FillCameraList();
}

void CameraManager::OnDestroy() {
  // A manager that has since taken over the instance keeps it when this one goes away.
  if (instance == this) instance.reset();
}

void CameraManager::CreateAudioListener() {
  engine::SceneObject* holder = scene().CreateObject("AudioListener");
  audioListener = holder->AddComponent<engine::AudioListener>();
  // The manager's own listener exists before this sweep and is skipped by it, so exactly that one
  // is kept.
  for (engine::AudioListener* other : scene().FindComponents<engine::AudioListener>()) {
    if (other != audioListener.get()) scene().Destroy(other);
  }
}

void CameraManager::FillCameraList() {
  for (const engine::Ref<engine::Camera>& camera : {startingGridCamera, playerCamera, cinematicCamera}) {
    // cameraList is also a registered field and may already hold entries, so a camera listed
    // there, or one assigned to two of the slots, is added once.
    if (camera && std::find(cameraList.begin(), cameraList.end(), camera) == cameraList.end()) {
      cameraList.push_back(camera);
    }
  }
}

// A null choice changes nothing: without the `else if (chosen)` test, asking for an unassigned
// camera would switch off the others and leave no view.
void CameraManager::Activate(engine::Camera* chosen) {
  for (const engine::Ref<engine::Camera>& entry : cameraList) {
    if (!entry) continue;
    if (entry.get() == chosen) {
      entry->SetEnabled(true);
      SetAudioListerParent(&entry->object());
    } else if (chosen) {
      entry->SetEnabled(false);
    }
  }
}

void CameraManager::ActivateStartingGridCamera() { Activate(startingGridCamera.get()); }
void CameraManager::ActivatePlayerCamera() { Activate(playerCamera.get()); }
void CameraManager::ActivateCinematicCamera() { Activate(cinematicCamera.get()); }

void CameraManager::SetAudioListerParent(engine::SceneObject* t) {
  if (!audioListener || !t) return;
  engine::SceneObject& holder = audioListener->object();
  // The local pose is reset after parenting, so the listener sits exactly on its new parent, with
  // the identity rotation (w comes first).
  holder.SetParent(t, false);
  holder.transform().localPosition = engine::Vec3(0);
  holder.transform().localRotation = engine::Quat(1, 0, 0, 0);
}

void CameraManager::SwicthBetweenReplayCameras() {
  if (cinematicCamera && cinematicCamera->enabled()) {
    ActivatePlayerCamera();
    // Without this return the player camera, just enabled, would pass the next test and skip a
    // view at once.
    return;
  }
  // The player camera steps through its own views and hands back to the cinematic camera
  // after the last one.
  if (playerCamera && playerCamera->enabled()) {
    if (PlayerCamera* views = playerCamera->GetComponent<PlayerCamera>()) views->SwitchCameras();
  }
}

void CameraManager::OnUpdate() {
  const RaceManager* manager = RaceManager::instance.get();
  if (!minimapCamera || !manager) return;
  minimapCamera->SetEnabled(manager->_raceState == RaceManager::RaceState::Racing);
}

void CameraManager::Describe(engine::TypeBuilder<CameraManager>& type) {
  type.Field("cameraList", &CameraManager::cameraList);
  type.Field("startingGridCamera", &CameraManager::startingGridCamera);
  type.Field("playerCamera", &CameraManager::playerCamera);
  type.Field("cinematicCamera", &CameraManager::cinematicCamera);
  type.Field("minimapCamera", &CameraManager::minimapCamera);
  type.Method("ActivateStartingGridCamera", &CameraManager::ActivateStartingGridCamera);
  type.Method("ActivatePlayerCamera", &CameraManager::ActivatePlayerCamera);
  type.Method("ActivateCinematicCamera", &CameraManager::ActivateCinematicCamera);
  type.Method("SwicthBetweenReplayCameras", &CameraManager::SwicthBetweenReplayCameras);
}
