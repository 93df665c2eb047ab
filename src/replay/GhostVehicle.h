#pragma once

#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "engine/core/Ref.h"
#include "replay/FrameTrack.h"

class Car_Controller;

// The time trial's ghost, both halves of it: on the player's bus it records a frame every
// physics step; on a copy of that bus (the ghost) it plays the best lap back and then removes
// the copy. Which lap is kept is the player's statistics record's call, at every lap's end.
class GhostVehicle : public engine::Component {
 public:
  using VehicleState = ::VehicleState;

  FrameTrack vehicleState;
  FrameTrack vehicleStateCache;
  bool record = false;
  bool play = false;
  engine::Ref<Car_Controller> carController;
  int CurrentFrame = 0;

  // The lap just driven becomes the best lap (the frames are shared, not copied).
  void CacheValues();
  // The best lap stands in for the lap just driven; an empty cache changes nothing.
  void UseCachedValues();
  void ClearValues();
  // Turns a fresh copy of the player's bus into the ghost.
  void StartGhost();

  static void SetVehicleStateFromReplayFrame(engine::SceneObject& ghost, const VehicleState& frame);
  static void Describe(engine::TypeBuilder<GhostVehicle>& type);

 protected:
  void OnStart() override;
  void OnPhysicsStep() override;
  void CopyStateFrom(const engine::Component& original) override;

 private:
  void Record();
  void Playback();
};
