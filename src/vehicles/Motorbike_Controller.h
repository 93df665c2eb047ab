#pragma once

#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflection.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Rigidbody.h"
#include "vehicles/Car_Controller.h"

namespace engine {
class WheelCollider;
struct Collision;
}  // namespace engine

class Wheels;

// The two-wheeled sibling of the car controller: the same input fields and the same published
// state, so the player, the AI, the replay and the ghost drive either alike. One driven rear
// wheel; a body that never rolls, while its chassis mesh leans into the turns; spinning wheel
// meshes and a handlebar that turns with the front wheel.
class Motorbike_Controller : public engine::Component {
 public:
  using SpeedUnit = Car_Controller::SpeedUnit;

  SpeedUnit _speedUnit = SpeedUnit::MPH;
  engine::Ref<engine::SceneObject> frontWheelTransform, rearWheelTransform;
  std::vector<engine::Ref<engine::SceneObject>> wheeltransformList;
  engine::Ref<engine::WheelCollider> frontWheelCollider, rearWheelCollider;
  std::vector<engine::Ref<engine::WheelCollider>> wheelcolliderList;
  std::vector<engine::Ref<Wheels>> wheelsComponent;
  float forwardSlipLimit = 0.4f;
  float sidewaySlipLimit = 0.35f;
  float engineTorque = 1000;
  float brakeTorque = 1000;
  float maxSteerAngle = 30;
  float topSpeed = 150;
  float boost = 2000;
  float currentSpeed = 0;
  float currentSteerAngle = 0;
  float brakeForce = 8000;
  int numberOfGears = 6;
  int currentGear = 0;
  std::vector<float> gearSpeeds;
  engine::Ref<engine::Rigidbody> rigid;
  engine::Vec3 centerOfMass{0, 0, 0};
  float downforce = 100;
  float leanAmount = 60;    // degrees of lean per radian per second of yaw rate
  float maxLeanAngle = 40;  // degrees
  float leanDamping = 2.5f;
  float steerHelper = 0.5f;
  float traction = 0.5f;
  float lean = 0;  // degrees, the chassis's lean now
  engine::Ref<engine::AudioSource> engineAudioSource;
  engine::Ref<engine::AudioSource> nitroAudioSource;
  std::shared_ptr<const engine::AudioClip> engineSound, nitroSound;
  std::vector<std::shared_ptr<const engine::AudioClip>> crashSounds;
  bool controllable = false;
  bool reversing = false;
  bool enableSlipstream = false;
  bool enableNitro = false;
  bool usingNitro = false;
  bool onPenaltySurface = false;  // a motorbike reports no penalty surfaces
  engine::Ref<engine::SceneObject> chassis;
  engine::Ref<engine::SceneObject> handlebars;
  engine::Ref<engine::SceneObject> brakelightGroup;
  float speedLimit = 0;
  engine::Vec3 velocityDir{0, 0, 0};
  float currentRotation = 0;
  float topspeedCache = 0;
  float slipstreamRayHeight = 0;
  float slipstreamRayLength = 20;
  float slipstreamStrength = 2.5f;
  float nitroStrength = 5;
  float addedNitroSpeed = 25;
  float nitroRegenerationRate = 0.1f;
  float nitroDepletionRate = 0.25f;
  float nitroCapacity = 1;
  float nitroAddedSpeed = 20;
  float nitroTopSpeed = 0;
  engine::Ref<engine::SceneObject> nitroGroup;
  float motorInput = 0;
  float brakeInput = 0;
  float steerInput = 0;

  // Set while a replay or a ghost plays this bike back: they pose the chassis themselves, and
  // the lean step leaves it alone. Not level data.
  bool playbackPosesChassis = false;

  // The reverse limit, in the bike's unit.
  static constexpr float kReverseSpeed = 10;

  float SpeedFactor() const { return _speedUnit == SpeedUnit::MPH ? 2.237f : 3.6f; }
  // The body's velocity in the bike's own axes (z forward).
  engine::Vec3 CalculateVelocityDirection() const;

  static void Describe(engine::TypeBuilder<Motorbike_Controller>& type);

 protected:
  void OnStart() override;
  void OnUpdate() override;
  void OnPhysicsStep() override;
  void OnCollisionEnter(const engine::Collision& collision) override;

 private:
  void SetupRigidbody();
  void SetupWheels();

  void WheelSpin();
  void WheelAlignment(float elapsed);

  void Ride();
  void Brake();
  void SteerHelper();
  void ChassisLean();
  void KeepUpright();

  bool HasWheels() const { return wheelsReady_; }
  engine::WheelCollider& Front() const { return *frontWheelCollider; }
  engine::WheelCollider& Rear() const { return *rearWheelCollider; }

  bool wheelsReady_ = false;
  engine::Vec3 forward_{0, 0, 1};
  engine::Vec3 up_{0, 1, 0};
  // Each wheel mesh's roll about its axle, degrees, on top of the pose it was built in.
  float frontSpin_ = 0, rearSpin_ = 0;
  engine::Quat frontRest_{1, 0, 0, 0}, rearRest_{1, 0, 0, 0};
  int ignoreRaycastLayer_ = -1;
  int ignoreCollisionLayer_ = -1;
};
