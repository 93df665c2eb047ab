/*
 * Turns the throttle, brake, steering and handbrake inputs into wheel torques, steer angles and
 * forces on the body. OnStart gathers body and wheels and sets wheelsReady_, which guards the
 * steps that index the wheel lists. Each physics step takes the body's axes, drives, limits the
 * speed, adds downforce and anti-roll, and last stores velocityDir for the next step's reversing
 * test. Each frame shifts gears, places the wheel models and refreshes currentSpeed; Drive reads
 * that value, so several physics steps can work with the same speed. Gears, sound, slipstream,
 * nitro and the speed limiter are vehicle_steps functions that take the controller itself.
 */
#include "vehicles/Car_Controller.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/audio/Audio.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/physics/Collision.h"
#include "engine/physics/ParticleEmitter.h"
#include "engine/physics/Physics.h"
#include "engine/physics/WheelCollider.h"
#include "engine/render/Graphics.h"
#include "audio/SoundManager.h"
#include "cameras/CameraManager.h"
#include "race/RaceManager.h"
#include "race/Statistics.h"
#include "vehicles/DriftPointController.h"
#include "vehicles/VehicleSteps.h"
#include "vehicles/Wheels.h"

using namespace vehicle_steps;

namespace {

// Normalised linear blend of rotations, along the shorter way.
engine::Quat Nlerp(const engine::Quat& from, const engine::Quat& to, float t) {
  // A quaternion and its negative are the same rotation. A negative dot product means the blend
  // would go the long way round, so the target's sign is flipped first. Mixing the two shortens
  // the result, hence the normalize.
  const engine::Quat target = glm::dot(from, to) < 0 ? -to : to;
  return glm::normalize(from * (1 - t) + target * t);
}

}  // namespace

engine::Ref<Car_Controller> Car_Controller::instance;

// wheeltransformList is registered, yet SetupWheels overwrites it from the four named wheels, so
// those are the fields that count. wheelcolliderList and wheelsComponent are not registered.
void Car_Controller::Describe(engine::TypeBuilder<Car_Controller>& type) {
  type.Field("_propulsion", &Car_Controller::_propulsion);
  type.Field("_speedUnit", &Car_Controller::_speedUnit);
  type.Field("FL_Wheel", &Car_Controller::FL_Wheel);
  type.Field("FR_Wheel", &Car_Controller::FR_Wheel);
  type.Field("RL_Wheel", &Car_Controller::RL_Wheel);
  type.Field("RR_Wheel", &Car_Controller::RR_Wheel);
  type.Field("wheeltransformList", &Car_Controller::wheeltransformList);
  type.Field("FL_WheelCollider", &Car_Controller::FL_WheelCollider);
  type.Field("FR_WheelCollider", &Car_Controller::FR_WheelCollider);
  type.Field("RL_WheelCollider", &Car_Controller::RL_WheelCollider);
  type.Field("RR_WheelCollider", &Car_Controller::RR_WheelCollider);
  type.Field("engineTorque", &Car_Controller::engineTorque);
  type.Field("brakeTorque", &Car_Controller::brakeTorque);
  type.Field("handbrakeTourque", &Car_Controller::handbrakeTourque);
  type.Field("maxSteerAngle", &Car_Controller::maxSteerAngle);
  type.Field("topSpeed", &Car_Controller::topSpeed);
  type.Field("boost", &Car_Controller::boost);
  type.Field("currentSpeed", &Car_Controller::currentSpeed);
  type.Field("maxReverseSpeed", &Car_Controller::maxReverseSpeed);
  type.Field("currentSteerAngle", &Car_Controller::currentSteerAngle);
  type.Field("brakeForce", &Car_Controller::brakeForce);
  type.Field("numberOfGears", &Car_Controller::numberOfGears, {1, 32});
  type.Field("currentGear", &Car_Controller::currentGear);
  type.Field("gearSpeeds", &Car_Controller::gearSpeeds);
  type.Field("rigid", &Car_Controller::rigid);
  type.Field("centerOfMass", &Car_Controller::centerOfMass);
  type.Field("antiRollAmount", &Car_Controller::antiRollAmount);
  type.Field("downforce", &Car_Controller::downforce);
  type.Field("steerHelper", &Car_Controller::steerHelper);
  type.Field("traction", &Car_Controller::traction);
  type.Field("forwardSlipLimit", &Car_Controller::forwardSlipLimit);
  type.Field("sidewaySlipLimit", &Car_Controller::sidewaySlipLimit);
  type.Field("engineAudioSource", &Car_Controller::engineAudioSource);
  type.Field("nitroAudioSource", &Car_Controller::nitroAudioSource);
  type.Field("engineSound", &Car_Controller::engineSound);
  type.Field("nitroSound", &Car_Controller::nitroSound);
  type.Field("crashSounds", &Car_Controller::crashSounds);
  type.Field("Ouch", &Car_Controller::Ouch);
  type.Field("OhShit", &Car_Controller::OhShit);
  type.Field("controllable", &Car_Controller::controllable);
  type.Field("reversing", &Car_Controller::reversing);
  type.Field("enableSlipstream", &Car_Controller::enableSlipstream);
  type.Field("enableNitro", &Car_Controller::enableNitro);
  type.Field("usingNitro", &Car_Controller::usingNitro);
  type.Field("onPenaltySurface", &Car_Controller::onPenaltySurface);
  type.Field("PlayerNitro", &Car_Controller::PlayerNitro);
  type.Field("brakelightGroup", &Car_Controller::brakelightGroup);
  type.Field("steeringWheel", &Car_Controller::steeringWheel);
  type.Field("speedLimit", &Car_Controller::speedLimit);
  type.Field("velocityDir", &Car_Controller::velocityDir);
  type.Field("currentRotation", &Car_Controller::currentRotation);
  type.Field("topspeedCache", &Car_Controller::topspeedCache);
  type.Field("slipstreamRayHeight", &Car_Controller::slipstreamRayHeight);
  type.Field("slipstreamRayLength", &Car_Controller::slipstreamRayLength);
  type.Field("slipstreamStrength", &Car_Controller::slipstreamStrength);
  type.Field("nitroStrength", &Car_Controller::nitroStrength);
  type.Field("addedNitroSpeed", &Car_Controller::addedNitroSpeed);
  type.Field("nitroRegenerationRate", &Car_Controller::nitroRegenerationRate);
  type.Field("nitroDepletionRate", &Car_Controller::nitroDepletionRate);
  type.Field("nitroCapacity", &Car_Controller::nitroCapacity);
  type.Field("nitroAddedSpeed", &Car_Controller::nitroAddedSpeed);
  type.Field("nitroTopSpeed", &Car_Controller::nitroTopSpeed);
  type.Field("nitroGroup", &Car_Controller::nitroGroup);
  type.Field("motorInput", &Car_Controller::motorInput);
  type.Field("brakeInput", &Car_Controller::brakeInput);
  type.Field("steerInput", &Car_Controller::steerInput);
  type.Field("handbrakeInput", &Car_Controller::handbrakeInput);
  type.Field("PlayerCam", &Car_Controller::PlayerCam);
  type.Field("min_Limit", &Car_Controller::min_Limit);
  type.Field("max_Limit", &Car_Controller::max_Limit);
  type.Field("speed", &Car_Controller::speed);
  type.Field("temp", &Car_Controller::temp);
  type.Field("soundManager", &Car_Controller::soundManager);
  type.Field("limitend", &Car_Controller::limitend);
  type.Field("wheelMass", &Car_Controller::wheelMass);
  type.Field("suspensionSpring", &Car_Controller::suspensionSpring);
  type.Field("wheelDampingRate", &Car_Controller::wheelDampingRate);
  type.Field("suspensionDamper", &Car_Controller::suspensionDamper);
}


// The latest controller created replaces the one before.
void Car_Controller::OnCreate() { instance = this; }

// ---------------------------------------------------------------------------------------
// Set-up

void Car_Controller::OnStart() {
  // Drawn once per vehicle and kept: OnCollisionEnter plays OhShit when it is 1 and Ouch for any
  // other value.
  temp = engine::Random::Global().Range(0, 3);
  soundManager = scene().Find("Sound Manager");
  // Looked up once here, because Drive hands both layers to Slipstream at each step where
  // slipstreaming is on.
  ignoreRaycastLayer_ = engine::Layers::NameToLayer("IgnoreRaycast");
  ignoreCollisionLayer_ = engine::Layers::NameToLayer("IgnoreCollision");
  SetupRigidbody();
  SetupWheels();
  SetupGears(*this);
  SetupAudio(*this);
  SetupMisc(*this);
  // A camera already set on the vehicle wins; the manager's player camera is the fallback.
  if (!PlayerCam && CameraManager::instance) PlayerCam = CameraManager::instance->playerCamera;
}

void Car_Controller::SetupRigidbody() {
  rigid = object().GetComponent<engine::Rigidbody>();
  // With no body, rigid stays null and OnPhysicsStep returns at once, so the steps below it use
  // rigid without a check.
  if (!rigid) return;
  rigid->SetCenterOfMass(centerOfMass);
  // Next to no drag from the body itself; slowing down comes from the wheel damping rate, the
  // brakes and CoastingDrag.
  rigid->drag = 0.01f;
  rigid->angularDrag = 0;
}

void Car_Controller::SetupWheels() {
  // The order is fixed: 0 and 1 are the front wheels, 2 and 3 the rear, left before right.
  // Steering, handbrake, driven axle, drift test and anti-roll pairs index by it, so both lists
  // must keep it.
  wheeltransformList = {FL_Wheel, FR_Wheel, RL_Wheel, RR_Wheel};
  wheelcolliderList = {FL_WheelCollider, FR_WheelCollider, RL_WheelCollider, RR_WheelCollider};
  wheelsReady_ = vehicle_steps::SetupWheelComponents(*this, wheelMass, suspensionSpring, suspensionDamper);
  for (const engine::Ref<engine::WheelCollider>& collider : wheelcolliderList) {
    if (collider) collider->wheelDampingRate = wheelDampingRate;
  }
  if (RaceManager::instance && RaceManager::instance->_raceType == RaceManager::RaceType::Drift) {
    // Drifting wants a tail that steps out: no assist and plain tyre grip, driven at the back.
    steerHelper = 0;
    traction = 0;
    if (_propulsion == Propulsion::FWD) {
      _propulsion = Propulsion::RWD;
      engine::Log::Info("Setting propulsion to RWD for the drift race");
    }
  }
}

// ---------------------------------------------------------------------------------------
// Every frame

void Car_Controller::OnUpdate() {
  // The HasWheels test has to stand first, since Wheel(0) dereferences its list entry without a
  // check.
  ShiftGears(*this, HasWheels() && Wheel(0).rpm() > 0);
  WheelAllignment();
  WheelSpin();
  DriftController();
  onPenaltySurface = CheckForPenalty();
  currentSpeed = CalculateSpeed();
  NitroCameraEffect();
}

void Car_Controller::WheelAllignment() {
  // The wheel models only show the wheels: nothing to place when nothing is drawn.
  if (!HasWheels() || engine::Graphics::drawsNothing()) return;
  for (size_t i = 0; i < 4; ++i) {
    if (!wheeltransformList[i]) continue;
    engine::Vec3 position;
    engine::Quat rotation;
    wheelcolliderList[i]->GetWorldPose(position, rotation);
    wheeltransformList[i]->transform().SetPositionAndRotation(position, rotation);
  }
}

// Either kind of slip is enough, in either direction. With the default limits, a forward slip of
// -0.5 or a sideways slip of 0.35 turns emission on, and it goes off again in the first frame
// where both are below.
void Car_Controller::WheelSpin() {
  if (!HasWheels()) return;
  for (size_t i = 0; i < 4; ++i) {
    engine::WheelHit hit;
    wheelcolliderList[i]->GetGroundHit(hit);
    wheelsComponent[i]->shouldEmit =
        std::fabs(hit.forwardSlip) >= forwardSlipLimit || std::fabs(hit.sidewaysSlip) >= sidewaySlipLimit;
  }
}

void Car_Controller::DriftController() {
  if (!driftPoints_) driftPoints_ = GetComponent<DriftPointController>();
  DriftPointController* drift = driftPoints_.get();
  if (!drift || !HasWheels()) return;
  engine::WheelHit hit;
  // The rear left wheel alone decides whether the vehicle counts as drifting.
  wheelcolliderList[2]->GetGroundHit(hit);
  drift->drifting = std::fabs(hit.sidewaysSlip) > sidewaySlipLimit;
}

// Reads the flag of the rear right wheel alone, so the other three can be on a penalty surface
// without it counting. With fewer than four wheel components the answer is no.
bool Car_Controller::CheckForPenalty() const {
  if (wheelsComponent.size() < 4 || !wheelsComponent[3]) return false;
  return wheelsComponent[3]->wheelOnPenaltySurface;
}

float Car_Controller::CalculateSpeed() const { return vehicle_steps::CalculateSpeed(*this); }

// Widens the view while the player uses nitro and narrows it afterwards, at 50 degrees a second.
// limitend remembers which way is open: it is set at 79.1 and stops the widening, and narrowing
// needs it set until 60.9 clears it. With frames of 0.02 s a step is 1 degree, so 60 climbs to 80
// in 20 frames and takes 20 more to return. The camera's first child is switched as the visual
// effect.
void Car_Controller::NitroCameraEffect() {
  if (!PlayerCam) return;
  engine::Camera& camera = *PlayerCam;
  const auto& children = camera.object().children();
  engine::SceneObject* effect = children.empty() ? nullptr : children.front();
  const float step = 50 * engine::Time::deltaTime();
  if (usingNitro) {
    if (PlayerNitro && camera.fieldOfView < max_Limit && !limitend) {
      if (effect) effect->SetActive(true);
      camera.fieldOfView += step;
      if (camera.fieldOfView >= 79.1f) limitend = true;
    }
  } else if (camera.fieldOfView > min_Limit && limitend) {
    if (effect) effect->SetActive(false);
    camera.fieldOfView -= step;
    if (camera.fieldOfView <= 60.9f) limitend = false;
  }
}

// ---------------------------------------------------------------------------------------
// Every physics step

void Car_Controller::OnPhysicsStep() {
  if (!rigid) return;
  const engine::Quat rotation = transform().rotation();
  // Taken before Drive, which pushes boost, braking, slipstream and nitro along forward_.
  forward_ = rotation * engine::math::kForward;
  up_ = rotation * engine::math::kUp;
  Drive();
  // Has to follow Drive, which would otherwise write the torque again after the limiter had cut
  // it.
  if (SpeedLimiter(*this) && HasWheels()) SetDrivenMotorTorque(0);
  ApplyDownforce(*this, up_);
  StabilizerBars();
  velocityDir = CalculateVelocityDirection();
}

// Checks neither the index nor the reference, so callers make sure of HasWheels first.
engine::WheelCollider& Car_Controller::Wheel(int index) const { return *wheelcolliderList[static_cast<size_t>(index)]; }

// Writes the driven axle only: wheels 0 and 1 for FWD, 2 and 3 for RWD. The other axle's torque is
// left as it was.
void Car_Controller::SetDrivenMotorTorque(float torque) {
  const int first = _propulsion == Propulsion::FWD ? 0 : 2;
  Wheel(first).motorTorque = torque;
  Wheel(first + 1).motorTorque = torque;
}

void Car_Controller::Drive() {
  if (!controllable || !HasWheels()) return;

  // While reversing, the brake input is the throttle: 0.5 with 800 of engine torque gives -400 on
  // each driven wheel. Above the limit nothing is written, so the last torque stays on the wheels
  // until Brake or the limiter zeroes it.
  if (currentSpeed <= speedLimit) SetDrivenMotorTorque(reversing ? -engineTorque * brakeInput : engineTorque * motorInput);

  // Comes after the motor torque because braking sets it back to 0 on the driven wheels.
  Brake();
  SteerHelper();
  Traction();

  // The steering lock shrinks with speed, down to half at twice the top speed. With 30 degrees and
  // a top speed of 150, it is 30 at rest, 26.25 at 75 and 22.5 at 150. The clamp below keeps an
  // input beyond 1 from exceeding maxSteerAngle.
  currentSteerAngle = Lerp(maxSteerAngle, maxSteerAngle * 0.5f, Clamp01(currentSpeed / (2 * topSpeed)));
  const float steer = std::clamp(currentSteerAngle * steerInput, -maxSteerAngle, maxSteerAngle);
  Wheel(0).steerAngle = steer;
  Wheel(1).steerAngle = steer;

  // Decided after the torque, on the previous step's velocity: holding the brake at a
  // standstill brakes for one step and reverses from the next.
  reversing = brakeInput > 0 && velocityDir.z <= 0.01f;
  // Used by the boost just below and by the torque test at the start of the next step.
  speedLimit = reversing ? maxReverseSpeed : topSpeed;

  SteeringWheel();

  if (currentSpeed < speedLimit && motorInput > 0) rigid->AddForce(forward_ * boost);

  if (enableSlipstream) Slipstream(*this, forward_, ignoreRaycastLayer_, ignoreCollisionLayer_);
  if (enableNitro) Nitro(*this, forward_);
}

void Car_Controller::Brake() {
  const int driven = _propulsion == Propulsion::FWD ? 0 : 2;
  // Skipped while reversing, when the same input drives the vehicle backwards. The push against
  // the body has full brakeForce at any brake input; only the wheel torque follows the input, so
  // 0.5 gives 1000 of 2000.
  if (!reversing && brakeInput > 0 && handbrakeInput < 0.1f) {
    rigid->AddForce(-forward_ * brakeForce);
    for (int i = 0; i < 4; ++i) {
      const bool isDriven = i == driven || i == driven + 1;
      // The undriven axle lets go too, or a handbrake pulled a moment ago would stay on.
      Wheel(i).brakeTorque = isDriven ? brakeInput * brakeTorque : 0;
      if (isDriven) Wheel(i).motorTorque = 0;
    }
  } else {
    for (int i = 0; i < 4; ++i) Wheel(i).brakeTorque = 0;
  }

  // Must follow the branches above, since both write the brake torque of all four wheels and would
  // wipe it out. An input of 0.5 puts 3000 of the default 6000 on each rear wheel.
  if (handbrakeInput > 0) {
    Wheel(2).brakeTorque = handbrakeInput * handbrakeTourque;
    Wheel(3).brakeTorque = handbrakeInput * handbrakeTourque;
  }

  CoastingDrag(*this, forward_);

  if (brakelightGroup) brakelightGroup->SetActive(brakeInput > 0.3f);
}

// Turns the velocity along with part of the body's yaw change since the last call, so the vehicle
// goes more where it points. With steerHelper at 0.8 the share is 0.4: a yaw from 90 to 92 turns
// the velocity by 0.8 degrees. A drift race sets steerHelper to 0, which leaves the velocity as it
// is.
void Car_Controller::SteerHelper() {
  for (int i = 0; i < 4; ++i) {
    // A wheel in the air (no contact normal): keep the old heading, the helper waits for all four.
    if (!Wheel(i).isGrounded()) return;
  }
  const float yaw = engine::math::ToEulerYaw(transform().rotation());
  // Across the 0/360 seam the difference looks huge and the step is skipped.
  if (std::fabs(currentRotation - yaw) < 10) {
    const engine::Quat turn = engine::math::FromEuler({0, (yaw - currentRotation) * steerHelper * 0.5f, 0});
    rigid->SetVelocity(turn * rigid->velocity());
  }
  // Stored even when the turn was skipped, so a seam crossing from 359 to 1, or a landing after a
  // long turn in the air, costs one step and the next difference is small again.
  currentRotation = yaw;
}

// Sets the sideways grip of the driven axle: traction 0.5 gives a stiffness of 1.5, and the 0 of a
// drift race gives 1. The curve is copied from the left wheel and written to both, so they share
// its other values too.
void Car_Controller::Traction() {
  const int first = _propulsion == Propulsion::FWD ? 0 : 2;
  engine::WheelFrictionCurve curve = Wheel(first).sidewaysFriction;
  curve.stiffness = traction + 1;
  Wheel(first).sidewaysFriction = curve;
  Wheel(first + 1).sidewaysFriction = curve;
}

void Car_Controller::SteeringWheel() {
  // Turned only to be seen.
  if (!steeringWheel || engine::Graphics::drawsNothing()) return;
  engine::Transform& wheel = steeringWheel->transform();
  // A fixed tilt of 10 degrees plus twice the steer angle the other way: 30 degrees on the wheels
  // turn it by -60. Drive sets the steer angle before it calls this, so the target is this step's.
  const engine::Quat target = transform().rotation() * engine::math::FromEuler({10, 0, -2 * Wheel(0).steerAngle});
  // The share of the way covered per call: 0.1 at 0.02 s. The clamp stops a long step from
  // overshooting the target.
  const float t = Clamp01(5 * engine::Time::deltaTime());
  wheel.SetRotation(Nlerp(wheel.rotation(), target, t));
}

// Acts as an anti-roll bar on each axle: the side with the more extended suspension is pushed down
// and the other side up, by the difference in travel times antiRollAmount.
void Car_Controller::StabilizerBars() {
  if (!HasWheels()) return;
  bool grounded[4];
  for (int axle = 0; axle < 4; axle += 2) {
    float travel[2];
    // A grounded wheel's pose, read once for its travel and its push.
    engine::Quat rotation[2];
    engine::Vec3 position[2];
    for (int side = 0; side < 2; ++side) {
      engine::WheelCollider& wheel = Wheel(axle + side);
      engine::WheelHit hit;
      grounded[axle + side] = wheel.GetGroundHit(hit);
      // Full extension, which is what a wheel in the air counts as. It also stands when
      // suspensionDistance is 0, where the division below is skipped.
      travel[side] = 1;
      if (!grounded[axle + side]) continue;
      const engine::Transform& at = wheel.transform();
      rotation[side] = at.rotation();
      position[side] = at.position();
      if (wheel.suspensionDistance > 0) {
        // Wheel objects are not scaled, so their rotation alone maps the contact into them.
        const engine::Vec3 local = glm::inverse(rotation[side]) * (hit.point - position[side]);
        // How far the contact lies below the wheel's centre; less the radius, that is the
        // suspension's extension. With a radius of 0.5, a distance of 0.2 and a contact 0.6 below,
        // travel is 0.5.
        const float below = wheel.center.y - local.y;
        travel[side] = (below - wheel.radius) / wheel.suspensionDistance;
      }
    }
    // Left 0.75 and right 0.25 with 8000 give 4000: the left side is pushed down by 4000 and the
    // right side up by as much.
    const float antiRoll = (travel[0] - travel[1]) * antiRollAmount;
    for (int side = 0; side < 2; ++side) {
      // A wheel in the air gets no force, and its position and rotation were not filled in above.
      // Its partner on the ground still gets its share.
      if (!grounded[axle + side]) continue;
      const engine::Vec3 up = rotation[side] * engine::math::kUp;
      rigid->AddForceAtPosition(up * (side == 0 ? -antiRoll : antiRoll), position[side]);
    }
  }
  // A yaw push into the turn while on the throttle, with both rear wheels down.
  if (grounded[2] && grounded[3] && currentSpeed > 5) {
    // Half steering at full throttle gives 2500 about the vehicle's own up axis; off the throttle
    // there is none.
    rigid->AddRelativeTorque({0, steerInput * motorInput * 5000, 0});
  }
}

// A negative z means rolling backwards, which is how Drive tells when the brake input may reverse.
// Without a body the result is zero.
engine::Vec3 Car_Controller::CalculateVelocityDirection() const {
  if (!rigid) return {0, 0, 0};
  return transform().InverseTransformDirection(rigid->velocity());
}

// ---------------------------------------------------------------------------------------
// Impacts

void Car_Controller::OnCollisionEnter(const engine::Collision& collision) {
  // ImpactSounds takes the driver's line as a callback. The voice comes from the audio source on
  // the "Sound Manager" object found in OnStart; without that object, the source or the clip, no
  // line is spoken.
  ImpactSounds(*this, collision, [this] {
    // The driver has a word to say about it too.
    engine::AudioSource* voice = soundManager ? soundManager->GetComponent<engine::AudioSource>() : nullptr;
    const std::shared_ptr<const engine::AudioClip>& line = temp == 1 ? OhShit : Ouch;
    if (voice && line) voice->PlayOneShot(line);
  });
}
