/*
 * Turns a race into one list of frames per racer and later drives the vehicles from those lists.
 * BindRacers ties the slots to scene objects; then either Record appends to them at each physics
 * step or UseRecording fills them from ready tracks. ViewReplay needs a frame total, so
 * StopRecording or UseRecording has to come first. From then on Playback moves CurrentFrame by
 * PlaybackSpeed at each physics step and writes bodies, inputs and chassis, while OnUpdate sets
 * the drawn pose of the same frame. replayState picks which of the two loops runs, and
 * CurrentFrame is the one index into the tracks of the whole field.
 */
#include "replay/ReplayManager.h"

#include <algorithm>

#include "cameras/CameraManager.h"
#include "effects/Skidmark.h"
#include "engine/core/EventLog.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "hud/RaceUI.h"
#include "race/RaceManager.h"
#include "race/Statistics.h"
#include "vehicles/Car_Controller.h"
#include "vehicles/Motorbike_Controller.h"
#include "vehicles/VehicleControls.h"

engine::Ref<ReplayManager> ReplayManager::instance;

void ReplayManager::OnCreate() {
  instance = this;
  replayState = ReplayState::NONE;
}

void ReplayManager::OnDestroy() {
  // Cleared only while it still points here, so a manager created later keeps its place when this
  // one goes.
  if (instance == this) instance.reset();
}

void ReplayManager::OnPhysicsStep() {
  if (replayState == ReplayState::Playing) Playback();
  else if (replayState == ReplayState::Recording) Record();
}

void ReplayManager::OnUpdate() {
  // Pictures and physics steps need not come one to one: without a step since the last picture
  // there is nothing new to pose, and after several the latest CurrentFrame is shown.
  if (!framePlayed_) return;
  framePlayed_ = false;
  for (const Racer& record : racers) {
    engine::SceneObject* racer = record.racer.get();
    if (racer && static_cast<size_t>(CurrentFrame) < record.vehicleState.size()) {
      ShowFramePose(*racer, record.vehicleState[static_cast<size_t>(CurrentFrame)]);
    }
  }
}

// Slot k stands for allRacers[k], so a null entry keeps an empty slot instead of shifting those
// behind it. Of 120 racers the first 100 are bound. Old tracks are cleared here, which is why
// UseRecording calls this before it moves its own in.
void ReplayManager::BindRacers(const std::vector<Statistics*>& allRacers) {
  const size_t count = std::min(allRacers.size(), static_cast<size_t>(kMaxRacers));
  racers.resize(count);
  for (size_t k = 0; k < count; ++k) {
    Racer& record = racers[k];
    record.vehicleState.clear();
    engine::SceneObject* racer = allRacers[k] ? &allRacers[k]->object() : nullptr;
    record.racer = racer;
    record.carController = racer ? racer->GetComponent<Car_Controller>() : nullptr;
    record.rigidbody = racer ? racer->GetComponent<engine::Rigidbody>() : nullptr;
    record.motorbikeController = racer ? racer->GetComponent<Motorbike_Controller>() : nullptr;
    record.motorbikeChassis = record.motorbikeController ? record.motorbikeController->chassis : nullptr;
    record.motorbikeChassisState.clear();
  }
}

void ReplayManager::GetRacersAndStartRecording(const std::vector<Statistics*>& allRacers) {
  BindRacers(allRacers);
  CurrentFrame = 0;
  TotalFrames = 0;
  replayState = ReplayState::Recording;
}

void ReplayManager::UseRecording(const std::vector<Statistics*>& allRacers, std::vector<FrameTrack> tracks,
                                 const std::vector<std::vector<PackedRotation>>& chassis) {
  BindRacers(allRacers);
  // Stops at the shorter list. With 6 racers and 4 tracks the last two slots stay empty, and the
  // size checks in Playback and OnUpdate pass over them.
  for (size_t k = 0; k < racers.size() && k < tracks.size(); ++k) racers[k].vehicleState = std::move(tracks[k]);
  for (size_t k = 0; k < racers.size() && k < chassis.size(); ++k) {
    // Poses only where this scene's racer has a chassis to show them on.
    if (!racers[k].motorbikeChassis) continue;
    for (const PackedRotation& pose : chassis[k]) racers[k].motorbikeChassisState.push_back(pose.Unpack());
  }
  CurrentFrame = 0;
  replayState = ReplayState::NONE;
  // Measured on the first racer's track, so it has to wait until the tracks are in.
  TotalFrames = GetTotalFrames();
}

// Appends exactly one frame to each slot per call, gone racers included, so index n is the same
// moment of the race in each track.
void ReplayManager::Record() {
  for (Racer& record : racers) {
    const engine::SceneObject* racer = record.racer.get();
    if (!racer) {
      // A racer gone from the scene keeps its last frame, so every record stays step for step.
      const VehicleState last = record.vehicleState.empty() ? VehicleState() : record.vehicleState[record.vehicleState.size() - 1];
      record.vehicleState.push_back(last);
      if (!record.motorbikeChassisState.empty()) record.motorbikeChassisState.push_back(record.motorbikeChassisState.back());
      continue;
    }
    if (const engine::SceneObject* chassis = record.motorbikeChassis.get()) {
      record.motorbikeChassisState.push_back(chassis->transform().localRotation);
    }
    const engine::Transform& pose = racer->transform();
    const engine::Rigidbody* body = record.rigidbody.get();
    const Car_Controller* car = record.carController.get();
    const Motorbike_Controller* bike = record.motorbikeController.get();
    // One reader for the inputs both controllers have. The handbrake is taken from the car alone,
    // so a bike records 0.
    auto input = [&](auto field) { return vehicle_controls::Read(car, bike, 0.0f, field); };
    record.vehicleState.push_back(VehicleState(pose.position(), pose.rotation(),
                                               body ? body->velocity() : engine::Vec3(0),
                                               body ? body->angularVelocity() : engine::Vec3(0),
                                               input([](const auto& v) { return v.motorInput; }),
                                               input([](const auto& v) { return v.brakeInput; }),
                                               car ? car->handbrakeInput : 0.0f,
                                               input([](const auto& v) { return v.steerInput; })));
  }
}

void ReplayManager::StopRecording() {
  replayState = ReplayState::NONE;
  TotalFrames = GetTotalFrames();
  engine::EventLog::Emit("replayRecorded", {{"frames", TotalFrames}, {"racers", racers.size()}});
}

// The first track speaks for the whole field. Record keeps the tracks equally long, but loaded
// ones may differ, hence the size check per racer before a frame is read.
int ReplayManager::GetTotalFrames() const {
  return racers.empty() ? 0 : static_cast<int>(racers.front().vehicleState.size());
}

// Starts from CurrentFrame rather than rewinding; after a recording that is 0, as Record leaves it
// alone. Tyre marks are cleared only for a start at frame 2 or earlier.
void ReplayManager::ViewReplay() {
  if (TotalFrames <= 0) return;
  if (CameraManager* cameras = CameraManager::instance.get()) cameras->ActivateCinematicCamera();
  DisableInputs();
  if (RaceManager* manager = RaceManager::instance.get()) manager->SwitchRaceState(RaceManager::RaceState::Replay);
  replayState = ReplayState::Playing;
  // From the first step on, before any bike's own lean step could run.
  for (const Racer& record : racers) {
    if (Motorbike_Controller* bike = record.motorbikeController.get()) {
      bike->playbackPosesChassis = !record.motorbikeChassisState.empty();
    }
  }
  if (CurrentFrame <= 2) ResetRaceValues();
}

void ReplayManager::DisableInputs() {
  RaceManager* manager = RaceManager::instance.get();
  if (!manager) return;
  for (const Racer& record : racers) manager->DisableRacerInput(record.racer.get());
}

void ReplayManager::ResetRaceValues() {
  // Tyre marks belong to the race that made them; a replay from the top draws its own.
  if (Skidmark* marks = scene().FindComponent<Skidmark>()) marks->ClearSkidmarks();
}

// Moves first, then plays: from frame 10, speed 3 plays 13 and speed -2 plays 8. The last recorded
// frame is the end mark and is not shown: with 100 frames, 98 can still play, and reaching 99
// wraps to 0.
void ReplayManager::Playback() {
  CurrentFrame += PlaybackSpeed;
  if (CurrentFrame <= 2) {
    // Passing 1 gives normal speed whatever the speed was, so a rewind arriving here turns into
    // forward play instead of sticking at the start.
    AdjustPlaybackSpeed(1);
    // A fast rewind can step past the first frame; the replay starts there.
    CurrentFrame = std::max(CurrentFrame, 0);
  }
  const int frames = GetTotalFrames();
  if (CurrentFrame >= frames - 1) RestartReplay();
  // Tested afresh because RestartReplay may just have changed CurrentFrame, so frame 0 plays in
  // the same step as the wrap. With a single recorded frame, 0 < 0 fails and nothing is played.
  if (CurrentFrame < frames - 1) {
    framePlayed_ = true;
    const bool normal = PlaybackSpeed == 1;
    for (const Racer& record : racers) {
      if (engine::SceneObject* racer = record.racer.get()) {
        if (static_cast<size_t>(CurrentFrame) < record.vehicleState.size()) {
          SetVehicleStateFromReplayFrame(*racer, record.vehicleState[static_cast<size_t>(CurrentFrame)], normal);
        }
        PoseChassis(record);
      }
    }
  }
  ReplayPercent = TotalFrames > 0 ? static_cast<float>(CurrentFrame) / static_cast<float>(TotalFrames) : 0.0f;
}

// At normal speed the body stays dynamic and is moved through the physics engine. Any other speed
// makes it kinematic and sets the transform outright, since frames are then skipped, repeated or
// run backwards. Without a body the transform is set at any speed.
void ReplayManager::SetVehicleStateFromReplayFrame(engine::SceneObject& racer, const VehicleState& frame, bool normal) {
  engine::Rigidbody* body = racer.GetComponent<engine::Rigidbody>();
  if (body) {
    body->isKinematic = !normal;
    if (normal) {
      body->MovePosition(frame.Position);
      body->MoveRotation(frame.Rotation);
    }
    body->SetVelocity(frame.Velocity);
    body->SetAngularVelocity(frame.AngularVelocity);
  }
  if (!body || !normal) racer.transform().SetPositionAndRotation(frame.Position, frame.Rotation);
  vehicle_controls::ForEach(racer, [&](auto& vehicle) {
    vehicle.motorInput = frame.Throttle;
    vehicle.brakeInput = frame.Brake;
    // Compiled in just for vehicles with a handbrake field, so one lambda serves types with and
    // without it.
    if constexpr (requires { vehicle.handbrakeInput; }) vehicle.handbrakeInput = frame.Handbrake;
    vehicle.steerInput = frame.Steer;
  });
}

void ReplayManager::ShowFramePose(engine::SceneObject& racer, const VehicleState& frame) {
  racer.transform().SetPositionAndRotation(frame.Position, frame.Rotation);
}

void ReplayManager::PoseChassis(const Racer& record) const {
  Motorbike_Controller* bike = record.motorbikeController.get();
  if (!bike) return;
  // With the lean recorded the chassis shows it frame by frame; without, the bike leans by the
  // recorded turning as it did in the race.
  const bool recorded = static_cast<size_t>(CurrentFrame) < record.motorbikeChassisState.size();
  // Decided anew for each frame: when the chassis track is shorter than the replay, the lean goes
  // back to the bike once the track runs out.
  bike->playbackPosesChassis = recorded;
  if (recorded && record.motorbikeChassis) {
    record.motorbikeChassis->transform().localRotation = record.motorbikeChassisState[static_cast<size_t>(CurrentFrame)];
  }
}

void ReplayManager::RestartReplay() {
  if (RaceUI* hud = RaceUI::instance.get()) hud->StartScreenFadeOut(0.3f);
  ResetRaceValues();
  CurrentFrame = 0;
}

// Asking for the current speed again returns to normal: 2 gives 2, a second 2 gives 1, and 1 stays
// 1. A time scale below 1 is raised to 1, so choosing a speed also ends a pause.
void ReplayManager::AdjustPlaybackSpeed(int s) {
  PlaybackSpeed = s == PlaybackSpeed ? 1 : s;
  if (engine::Time::timeScale() < 1) engine::Time::SetTimeScale(1);
}

// A speed of 0 is the mark of a pause. Resuming goes to 1, not to the earlier speed: 4, pause,
// resume ends at 1.
void ReplayManager::PauseReplay() {
  if (PlaybackSpeed == 0) {
    PlaybackSpeed = 1;
    engine::Time::SetTimeScale(1);
  } else {
    PlaybackSpeed = 0;
    engine::Time::SetTimeScale(0);
  }
}

// Gives the chassis back to the bikes before the race state changes. The last call also lifts a
// time scale of 0 left by a pause.
void ReplayManager::ExitReplay() {
  for (const Racer& record : racers) {
    if (Motorbike_Controller* bike = record.motorbikeController.get()) bike->playbackPosesChassis = false;
  }
  if (RaceManager* manager = RaceManager::instance.get()) manager->SwitchRaceState(RaceManager::RaceState::Complete);
  AdjustPlaybackSpeed(1);
}

// Registers the playback state and the controls, not the recorded tracks. The names are plain
// strings, so renaming a member does not rename its entry.
void ReplayManager::Describe(engine::TypeBuilder<ReplayManager>& type) {
  type.Field("replayState", &ReplayManager::replayState);
  type.Field("CurrentFrame", &ReplayManager::CurrentFrame);
  type.Field("TotalFrames", &ReplayManager::TotalFrames);
  type.Field("ReplayPercent", &ReplayManager::ReplayPercent);
  type.Field("PlaybackSpeed", &ReplayManager::PlaybackSpeed);
  type.Method("ViewReplay", &ReplayManager::ViewReplay);
  type.Method("AdjustPlaybackSpeed", &ReplayManager::AdjustPlaybackSpeed);
  type.Method("PauseReplay", &ReplayManager::PauseReplay);
  type.Method("RestartReplay", &ReplayManager::RestartReplay);
  type.Method("ExitReplay", &ReplayManager::ExitReplay);
}
