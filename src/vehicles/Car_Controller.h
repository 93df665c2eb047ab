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
#include "engine/render/Camera.h"

namespace engine {
class WheelCollider;
struct Collision;
}  // namespace engine

class DriftPointController;
class Wheels;

// The physics controller of every four-wheeled racer, the player's bus and the opponents.
// Whoever drives it (player, AI, replay, ghost) only writes the input fields; the controller
// turns them into wheel torques, steering and extra forces, and publishes what others read.
class Car_Controller : public engine::Component {
 public:
  enum class Propulsion : int { RWD = 0, FWD = 1 };
  enum class SpeedUnit : int { MPH = 0, KPH = 1 };
  enum class VehicleTyres : int { Race = 0, Drift = 1 };

  // The controller created most recently; the nitro button drives it.
  static engine::Ref<Car_Controller> instance;

  Propulsion _propulsion = Propulsion::RWD;
  SpeedUnit _speedUnit = SpeedUnit::MPH;
  engine::Ref<engine::SceneObject> FL_Wheel, FR_Wheel, RL_Wheel, RR_Wheel;
  std::vector<engine::Ref<engine::SceneObject>> wheeltransformList;
  engine::Ref<engine::WheelCollider> FL_WheelCollider, FR_WheelCollider, RL_WheelCollider, RR_WheelCollider;
  std::vector<engine::Ref<engine::WheelCollider>> wheelcolliderList;
  std::vector<engine::Ref<Wheels>> wheelsComponent;
  float engineTorque = 800;
  float brakeTorque = 2000;
  float handbrakeTourque = 6000;
  float maxSteerAngle = 30;
  float topSpeed = 150;
  float boost = 100;
  float currentSpeed = 0;
  float maxReverseSpeed = 75;
  float currentSteerAngle = 0;
  float brakeForce = 15000;
  int numberOfGears = 6;
  int currentGear = 0;
  std::vector<float> gearSpeeds;
  engine::Ref<engine::Rigidbody> rigid;
  engine::Vec3 centerOfMass{0, 0, 0};
  float antiRollAmount = 8000;
  float downforce = 50;
  float steerHelper = 0.8f;
  float traction = 0.5f;
  float forwardSlipLimit = 0.4f;
  float sidewaySlipLimit = 0.35f;
  engine::Ref<engine::AudioSource> engineAudioSource;
  engine::Ref<engine::AudioSource> nitroAudioSource;
  std::shared_ptr<const engine::AudioClip> engineSound, nitroSound;
  std::vector<std::shared_ptr<const engine::AudioClip>> crashSounds;
  std::shared_ptr<const engine::AudioClip> Ouch, OhShit;
  bool controllable = false;
  bool reversing = false;
  bool enableSlipstream = false;
  bool enableNitro = false;
  bool usingNitro = false;
  bool onPenaltySurface = false;
  bool PlayerNitro = false;
  engine::Ref<engine::SceneObject> brakelightGroup;
  engine::Ref<engine::SceneObject> steeringWheel;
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
  float handbrakeInput = 0;
  engine::Ref<engine::Camera> PlayerCam;
  float min_Limit = 60;
  float max_Limit = 100;
  float speed = 0;
  int temp = 0;
  engine::Ref<engine::SceneObject> soundManager;
  bool limitend = false;
  // What set-up hands every wheel's suspension. A car of a tonne and a half is happy with
  // the first values; a bus of ten tonnes sits on its bump stops with them, so its
  // template sets its own.
  float wheelMass = 50;
  float suspensionSpring = 25000;
  float suspensionDamper = 2000;
  // And how hard each wheel's bearings and tyre drag at its spin (N m s, the wheel damping
  // rate): a bus's rolling drag, what slows it when the driver lifts off. 1 is a car's.
  float wheelDampingRate = 1;

  // Speed in the vehicle's unit from the body's velocity, rounded half to even.
  float CalculateSpeed() const;
  // The body's velocity in the vehicle's own axes (z forward).
  engine::Vec3 CalculateVelocityDirection() const;
  // The speed-unit factor from metres per second.
  float SpeedFactor() const { return _speedUnit == SpeedUnit::MPH ? 2.237f : 3.6f; }

  static void Describe(engine::TypeBuilder<Car_Controller>& type);

 protected:
  void OnCreate() override;
  void OnStart() override;
  void OnUpdate() override;
  void OnPhysicsStep() override;
  void OnCollisionEnter(const engine::Collision& collision) override;

 private:
  void SetupRigidbody();
  void SetupWheels();

  void WheelAllignment();
  void WheelSpin();
  void DriftController();
  bool CheckForPenalty() const;
  void NitroCameraEffect();

  void Drive();
  void Brake();
  void SteerHelper();
  void Traction();
  void SteeringWheel();
  void StabilizerBars();

  // The four wheels are all there (colliders and their Wheels); the list-based steps need them.
  bool HasWheels() const { return wheelsReady_; }
  engine::WheelCollider& Wheel(int index) const;
  void SetDrivenMotorTorque(float torque);

  bool wheelsReady_ = false;
  // The race adds the drift scorer after the bus is made, so it is looked up until found.
  engine::Ref<DriftPointController> driftPoints_;
  // The body's axes, taken once at the start of each physics step.
  engine::Vec3 forward_{0, 0, 1};
  engine::Vec3 up_{0, 1, 0};
  int ignoreRaycastLayer_ = -1;
  int ignoreCollisionLayer_ = -1;
};
