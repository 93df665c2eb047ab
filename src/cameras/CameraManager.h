#pragma once

#include <vector>

#include "engine/audio/AudioListener.h"
#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"

// Keeps one of the grid, player and cinematic cameras rendering at a time, with the scene's
// single audio listener riding on it, and shows the minimap only while racing.
class CameraManager : public engine::Component {
 public:
  static engine::Ref<CameraManager> instance;

  std::vector<engine::Ref<engine::Camera>> cameraList;
  engine::Ref<engine::AudioListener> audioListener;
  engine::Ref<engine::Camera> startingGridCamera;
  engine::Ref<engine::Camera> playerCamera;
  engine::Ref<engine::Camera> cinematicCamera;
  engine::Ref<engine::Camera> minimapCamera;

  void ActivateStartingGridCamera();
  void ActivatePlayerCamera();
  void ActivateCinematicCamera();
  void SetAudioListerParent(engine::SceneObject* t);
  void SwicthBetweenReplayCameras();

  static void Describe(engine::TypeBuilder<CameraManager>& type);

 protected:
  void OnCreate() override;
  void OnUpdate() override;
  void OnDestroy() override;

 private:
  void CreateAudioListener();
  void FillCameraList();
  void Activate(engine::Camera* chosen);
};
