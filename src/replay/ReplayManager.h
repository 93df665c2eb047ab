#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Rigidbody.h"
#include "replay/FrameTrack.h"

class Car_Controller;
class Motorbike_Controller;
class Statistics;

// Records the whole race, one frame per racer every physics step, and afterwards plays it
// back by driving each bus's body and inputs from the frames: at normal speed, faster,
// backwards or paused, starting over with a fade when it reaches the end.
class ReplayManager : public engine::Component {
 public:
  enum class ReplayState : int { Recording = 0, Playing = 1, NONE = 2 };
  using VehicleState = ::VehicleState;

  struct Racer {
    engine::Ref<engine::SceneObject> racer;
    FrameTrack vehicleState;
    engine::Ref<Car_Controller> carController;
    engine::Ref<engine::Rigidbody> rigidbody;
    // A bike's leaning chassis, and its local rotation at every recorded frame. Without them
    // (a replay file of an older game) the bike leans by the recorded turning itself.
    engine::Ref<Motorbike_Controller> motorbikeController;
    engine::Ref<engine::SceneObject> motorbikeChassis;
    std::vector<engine::Quat> motorbikeChassisState;
  };

  static constexpr int kMaxRacers = 100;

  static engine::Ref<ReplayManager> instance;

  ReplayState replayState = ReplayState::NONE;
  std::vector<Racer> racers = std::vector<Racer>(kMaxRacers);
  int CurrentFrame = 0;
  int TotalFrames = 0;
  float ReplayPercent = 0;
  int PlaybackSpeed = 1;

  void GetRacersAndStartRecording(const std::vector<Statistics*>& allRacers);
  void StopRecording();
  void ViewReplay();
  void AdjustPlaybackSpeed(int s);
  void PauseReplay();
  void RestartReplay();
  void ExitReplay();
  int GetTotalFrames() const;
  void DisableInputs();
  void ResetRaceValues();

  // Binds recorded tracks (from a replay file) to the racers of this scene, in order, and
  // holds them as a finished recording; `chassis` holds the bikes' chassis poses, per racer.
  void UseRecording(const std::vector<Statistics*>& allRacers, std::vector<FrameTrack> tracks,
                    const std::vector<std::vector<PackedRotation>>& chassis = {});

  static void SetVehicleStateFromReplayFrame(engine::SceneObject& racer, const VehicleState& frame, bool normal);
  // Puts a played-back body back on the pose of the frame it played. At normal speed the body
  // stays a moving one through the step after its frame (so its wheels slip, mark and spin as
  // they did) and ends that step carried a step further on; what is drawn is the frame itself.
  static void ShowFramePose(engine::SceneObject& racer, const VehicleState& frame);

  static void Describe(engine::TypeBuilder<ReplayManager>& type);

 protected:
  void OnCreate() override;
  void OnPhysicsStep() override;
  void OnUpdate() override;
  void OnDestroy() override;

 private:
  void BindRacers(const std::vector<Statistics*>& allRacers);
  void Record();
  void Playback();
  void PoseChassis(const Racer& record) const;

  bool framePlayed_ = false;  // a physics step played frame CurrentFrame since the last picture
};
