#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"

// Shows replays from camera spots placed along the track: always from the spot nearest to
// the player's vehicle, aimed at it, zooming in the nearer it is.
class CinematicCamera : public engine::Component {
 public:
  engine::Ref<engine::SceneObject> target;
  // One group of spots per layout; a group's descendants are its spots.
  std::vector<engine::Ref<engine::SceneObject>> Cinematic_Camera;
  engine::Ref<engine::SceneObject> CameraPositionsParent;
  std::vector<engine::Ref<engine::SceneObject>> rcams;
  std::vector<engine::Ref<engine::SceneObject>> cameraPositions;
  engine::Ref<engine::SceneObject> closestPosition;

  // The spot nearest to the target (the first of equally near ones), or nullptr.
  engine::SceneObject* GetClosestCameraPosition();

  static void Describe(engine::TypeBuilder<CinematicCamera>& type);

 protected:
  void OnStart() override;
  void OnUpdate() override;
  void OnLateUpdate() override;

 private:
  void ChooseGroup();
  void CollectSpots();
};
