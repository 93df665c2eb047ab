/*
 * Appends one frame of pose, velocities and driver inputs per physics step while recording, and on
 * a copied vehicle feeds such frames back one per step until the list runs out. The frame list and
 * the chassis rotation list share one index, so they are filled, cached, restored and cleared
 * together. StartGhost switches a copy from recording to playing; Playback then moves CurrentFrame
 * forward and applies a frame, and OnUpdate shows that frame's pose at the next update. A copy
 * needs its frames, brought over by CopyStateFrom, before StartGhost looks for the first of them.
 */
#include "replay/GhostVehicle.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/physics/ParticleEmitter.h"
#include "engine/physics/Rigidbody.h"
#include "hud/WaypointArrow.h"
#include "race/ProgressTracker.h"
#include "race/Statistics.h"
#include "race/TimeTrialConfig.h"
#include "replay/ReplayManager.h"
#include "vehicles/Car_Controller.h"
#include "vehicles/Motorbike_Controller.h"
#include "vehicles/VehicleControls.h"
#include "vehicles/Wheels.h"

void GhostVehicle::OnStart() {
  carController = GetComponent<Car_Controller>();
  motorbikeController = GetComponent<Motorbike_Controller>();
  // Without a bike controller this stays null, which is what turns off chassis recording and
  // chassis playback further down.
  motorbikeChassis = motorbikeController ? motorbikeController->chassis.get() : nullptr;
  // Playback raises the counter before it reads, so starting at 0 makes frame 1 the first one it
  // plays.
  CurrentFrame = 0;
}

void GhostVehicle::CopyStateFrom(const engine::Component& original) {
  // The cast is unchecked, so the original must be a GhostVehicle. Both laps come over, the
  // current and the cached one, each with its chassis list.
  const auto& from = static_cast<const GhostVehicle&>(original);
  vehicleState = from.vehicleState;
  vehicleStateCache = from.vehicleStateCache;
  motorbikeChassisState = from.motorbikeChassisState;
  motorbikeChassisStateCache_ = from.motorbikeChassisStateCache_;
}

void GhostVehicle::OnPhysicsStep() {
  if (record) Record();
  if (play) Playback();
}

void GhostVehicle::OnUpdate() {
  // Several updates can fall between two physics steps; the flag lets only the first of them set
  // the pose.
  if (!framePlayed_) return;
  framePlayed_ = false;
  // Seen where the kept lap was at this moment, not a step ahead of it.
  if (play && static_cast<size_t>(CurrentFrame) < vehicleState.size()) {
    ReplayManager::ShowFramePose(object(), vehicleState[static_cast<size_t>(CurrentFrame)]);
  }
}

void GhostVehicle::Record() {
  const Car_Controller* car = carController.get();
  const Motorbike_Controller* bike = motorbikeController.get();
  const engine::Transform& pose = transform();
  const engine::Rigidbody* body = GetComponent<engine::Rigidbody>();
  auto input = [&](auto field) { return vehicle_controls::Read(car, bike, 0.0f, field); };
  // Without a rigidbody both velocities are stored as zero. The handbrake is read from the car
  // alone, so a bike's frames carry 0 there.
  vehicleState.push_back(VehicleState(pose.position(), pose.rotation(), body ? body->velocity() : engine::Vec3(0),
                                      body ? body->angularVelocity() : engine::Vec3(0),
                                      input([](const auto& v) { return v.motorInput; }),
                                      input([](const auto& v) { return v.brakeInput; }),
                                      car ? car->handbrakeInput : 0.0f,
                                      input([](const auto& v) { return v.steerInput; })));
  // Pushed in the same step as the frame above, so entry k here belongs to frame k.
  if (const engine::SceneObject* chassis = motorbikeChassis.get()) {
    motorbikeChassisState.push_back(chassis->transform().localRotation);
  }
}

void GhostVehicle::Playback() {
  // With 5 recorded frames the steps play 1, 2 and 3, and the fourth step reaches 4 and removes
  // the ghost. Two frames or fewer end on the very first step. The size is cast to int before the
  // subtraction, so an empty list gives -1 instead of wrapping round.
  CurrentFrame += 1;
  // The first and the last recorded frame are never shown.
  if (CurrentFrame >= static_cast<int>(vehicleState.size()) - 1) {
    play = false;
    scene().Destroy(&object());
    return;
  }
  vehicle_controls::ForEach(carController.get(), motorbikeController.get(),
                            [](auto& vehicle) { vehicle.controllable = true; });
  const size_t frame = static_cast<size_t>(CurrentFrame);
  SetVehicleStateFromReplayFrame(object(), vehicleState[frame]);
  framePlayed_ = true;
  // The rotation list can be empty or shorter than the frames, so it has its own bounds test; with
  // no entry the chassis is left as it is.
  if (engine::SceneObject* chassis = motorbikeChassis.get(); chassis && frame < motorbikeChassisState.size()) {
    SetMotorbikeChassisRotation(*chassis, motorbikeChassisState[frame]);
  }
}

void GhostVehicle::SetVehicleStateFromReplayFrame(engine::SceneObject& ghost, const VehicleState& frame) {
  ReplayManager::SetVehicleStateFromReplayFrame(ghost, frame, true);
}

void GhostVehicle::SetMotorbikeChassisRotation(engine::SceneObject& chassis, const MotorbikeChassisState& rotation) {
  chassis.transform().localRotation = rotation;
}

void GhostVehicle::CacheValues() {
  // The current lap stays in place and the earlier cached one is overwritten without a comparison.
  // A lap to be kept has to be cached before ClearValues runs.
  vehicleStateCache = vehicleState;
  motorbikeChassisStateCache_ = motorbikeChassisState;
}

void GhostVehicle::UseCachedValues() {
  // The frames alone decide. When the cached lap has no chassis poses, the second assignment below
  // empties the current list too, so no lean of another lap is left behind.
  if (vehicleStateCache.empty()) return;
  vehicleState = vehicleStateCache;
  motorbikeChassisState = motorbikeChassisStateCache_;
}

void GhostVehicle::ClearValues() {
  // Only the current lap goes; UseCachedValues can still bring the cached one back.
  vehicleState.clear();
  motorbikeChassisState.clear();
}

namespace {

template <class Vehicle>
void DropBrakeLights(Vehicle& vehicle) {
  // Dropping the reference after the destroy makes a second call return here.
  if (!vehicle.brakelightGroup) return;
  vehicle.scene().Destroy(vehicle.brakelightGroup.get());
  vehicle.brakelightGroup.reset();
}

}  // namespace

void GhostVehicle::StartGhost() {
  record = false;
  play = true;
  // Until its first step the copy waits where its lap begins, not at the world's origin.
  if (!vehicleState.empty()) {
    const VehicleState first = vehicleState[0];
    transform().SetPositionAndRotation(first.Position, first.Rotation);
  }
  engine::SceneObject& root = object();
  // The root is put in front of its descendants because components on the vehicle's own object
  // need the same treatment.
  std::vector<engine::SceneObject*> parts = root.Descendants(true);
  parts.insert(parts.begin(), &root);
  for (engine::SceneObject* part : parts) {
    for (const std::unique_ptr<engine::Component>& owned : part->components()) {
      engine::Component* component = owned.get();
      // The ghost is no racer: nothing counts its laps or starts its run.
      if (dynamic_cast<Statistics*>(component) || dynamic_cast<ProgressTracker*>(component) ||
          dynamic_cast<TimeTrialConfig*>(component)) {
        scene().Destroy(component);
      } else if (auto* sound = dynamic_cast<engine::AudioSource*>(component)) {
        // Sound, arrow and wheels are silenced or disabled but stay on the ghost, as do the
        // controllers, which Playback still works through.
        sound->mute = true;
      } else if (auto* arrow = dynamic_cast<WaypointArrow*>(component)) {
        arrow->SetEnabled(false);
      } else if (auto* wheels = dynamic_cast<Wheels*>(component)) {
        wheels->SetEnabled(false);
      } else if (auto* car = dynamic_cast<Car_Controller*>(component)) {
        DropBrakeLights(*car);
      } else if (auto* bike = dynamic_cast<Motorbike_Controller*>(component)) {
        DropBrakeLights(*bike);
        // The recorded lean poses the chassis from the first step on, before the bike's own
        // lean step could.
        bike->playbackPosesChassis = bike->chassis && !motorbikeChassisState.empty();
      }
    }
    // This switches off the whole object that holds the emitter, along with whatever else sits on
    // it.
    if (part->GetComponent<engine::ParticleEmitter>()) part->SetActive(false);
  }
}

void GhostVehicle::Describe(engine::TypeBuilder<GhostVehicle>& type) {
  // The frames travel with a copy through CopyStateFrom, not as level data.
  type.Field("record", &GhostVehicle::record);
  type.Field("play", &GhostVehicle::play);
  type.Field("carController", &GhostVehicle::carController);
  type.Field("motorbikeController", &GhostVehicle::motorbikeController);
  type.Field("motorbikeChassis", &GhostVehicle::motorbikeChassis);
  type.Field("CurrentFrame", &GhostVehicle::CurrentFrame);
}
