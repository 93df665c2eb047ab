#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Reflection.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "replay/FrameTrack.h"

class Car_Controller;
class Motorbike_Controller;

// The time trial's ghost, both halves of it: on the player's vehicle it records a frame every
// physics step; on a copy of that vehicle (the ghost) it plays the best lap back and then
// removes the copy. Which lap is kept is the player's statistics record's call, at every lap's
// end. A bike's leaning chassis is recorded beside its frames, so its ghost leans as it did.
class GhostVehicle : public engine::Component {
 public:
  using VehicleState = ::VehicleState;
  // The local rotation of a bike's chassis at one recorded frame.
  using MotorbikeChassisState = engine::Quat;

  FrameTrack vehicleState;
  FrameTrack vehicleStateCache;
  // One entry per frame of `vehicleState` while the vehicle is a bike with a chassis.
  std::vector<MotorbikeChassisState> motorbikeChassisState;
  bool record = false;
  bool play = false;
  engine::Ref<Car_Controller> carController;
  engine::Ref<Motorbike_Controller> motorbikeController;
  engine::Ref<engine::SceneObject> motorbikeChassis;
  int CurrentFrame = 0;

  // The lap just driven becomes the best lap (the frames are shared, not copied).
  void CacheValues();
  // The best lap stands in for the lap just driven; an empty cache changes nothing.
  void UseCachedValues();
  void ClearValues();
  // Turns a fresh copy of the player's vehicle into the ghost.
  void StartGhost();

  static void SetVehicleStateFromReplayFrame(engine::SceneObject& ghost, const VehicleState& frame);
  static void SetMotorbikeChassisRotation(engine::SceneObject& chassis, const MotorbikeChassisState& rotation);
  static void Describe(engine::TypeBuilder<GhostVehicle>& type);

 protected:
  void OnStart() override;
  void OnPhysicsStep() override;
  void OnUpdate() override;
  void CopyStateFrom(const engine::Component& original) override;

 private:
  void Record();
  void Playback();

  // The chassis poses of the best lap, kept and swapped in step with its frames: a ghost's
  // frame and its lean always come from the same lap.
  std::vector<MotorbikeChassisState> motorbikeChassisStateCache_;
  bool framePlayed_ = false;  // a physics step played frame CurrentFrame since the last picture
};
