/*
 * Drives a two-wheeler by turning throttle, brake and steering inputs into wheel torques, body
 * forces and mesh poses. OnStart binds the body and the wheels that the later steps check for.
 * OnPhysicsStep does the driving: Ride sets torque and steering, the limiter, downforce, lean and
 * upright steps follow, and the velocity stored last decides about reversing in the next step.
 * OnUpdate handles gears, slip flags, wheel meshes and the speed that Ride compares with its
 * limits. Gears, audio, slipstream and nitro are free functions that take the controller itself.
 */
#include "vehicles/Motorbike_Controller.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Layers.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/physics/Collision.h"
#include "engine/physics/WheelCollider.h"
#include "race/RaceManager.h"
#include "vehicles/VehicleSteps.h"
#include "vehicles/Wheels.h"

using namespace vehicle_steps;

void Motorbike_Controller::Describe(engine::TypeBuilder<Motorbike_Controller>& type) {
  type.Field("_speedUnit", &Motorbike_Controller::_speedUnit);
  type.Field("frontWheelTransform", &Motorbike_Controller::frontWheelTransform);
  type.Field("rearWheelTransform", &Motorbike_Controller::rearWheelTransform);
  type.Field("wheeltransformList", &Motorbike_Controller::wheeltransformList);
  type.Field("frontWheelCollider", &Motorbike_Controller::frontWheelCollider);
  type.Field("rearWheelCollider", &Motorbike_Controller::rearWheelCollider);
  type.Field("wheelcolliderList", &Motorbike_Controller::wheelcolliderList);
  type.Field("forwardSlipLimit", &Motorbike_Controller::forwardSlipLimit);
  type.Field("sidewaySlipLimit", &Motorbike_Controller::sidewaySlipLimit);
  type.Field("engineTorque", &Motorbike_Controller::engineTorque);
  type.Field("brakeTorque", &Motorbike_Controller::brakeTorque);
  type.Field("maxSteerAngle", &Motorbike_Controller::maxSteerAngle);
  type.Field("topSpeed", &Motorbike_Controller::topSpeed);
  type.Field("boost", &Motorbike_Controller::boost);
  type.Field("currentSpeed", &Motorbike_Controller::currentSpeed);
  type.Field("currentSteerAngle", &Motorbike_Controller::currentSteerAngle);
  type.Field("brakeForce", &Motorbike_Controller::brakeForce);
  type.Field("numberOfGears", &Motorbike_Controller::numberOfGears);
  type.Field("currentGear", &Motorbike_Controller::currentGear);
  type.Field("gearSpeeds", &Motorbike_Controller::gearSpeeds);
  type.Field("rigid", &Motorbike_Controller::rigid);
  type.Field("centerOfMass", &Motorbike_Controller::centerOfMass);
  type.Field("downforce", &Motorbike_Controller::downforce);
  type.Field("leanAmount", &Motorbike_Controller::leanAmount);
  type.Field("maxLeanAngle", &Motorbike_Controller::maxLeanAngle);
  type.Field("leanDamping", &Motorbike_Controller::leanDamping);
  type.Field("steerHelper", &Motorbike_Controller::steerHelper);
  type.Field("traction", &Motorbike_Controller::traction);
  type.Field("lean", &Motorbike_Controller::lean);
  type.Field("engineAudioSource", &Motorbike_Controller::engineAudioSource);
  type.Field("nitroAudioSource", &Motorbike_Controller::nitroAudioSource);
  type.Field("engineSound", &Motorbike_Controller::engineSound);
  type.Field("nitroSound", &Motorbike_Controller::nitroSound);
  type.Field("crashSounds", &Motorbike_Controller::crashSounds);
  type.Field("controllable", &Motorbike_Controller::controllable);
  type.Field("reversing", &Motorbike_Controller::reversing);
  type.Field("enableSlipstream", &Motorbike_Controller::enableSlipstream);
  type.Field("enableNitro", &Motorbike_Controller::enableNitro);
  type.Field("usingNitro", &Motorbike_Controller::usingNitro);
  type.Field("onPenaltySurface", &Motorbike_Controller::onPenaltySurface);
  type.Field("chassis", &Motorbike_Controller::chassis);
  type.Field("handlebars", &Motorbike_Controller::handlebars);
  type.Field("brakelightGroup", &Motorbike_Controller::brakelightGroup);
  type.Field("speedLimit", &Motorbike_Controller::speedLimit);
  type.Field("velocityDir", &Motorbike_Controller::velocityDir);
  type.Field("currentRotation", &Motorbike_Controller::currentRotation);
  type.Field("topspeedCache", &Motorbike_Controller::topspeedCache);
  type.Field("slipstreamRayHeight", &Motorbike_Controller::slipstreamRayHeight);
  type.Field("slipstreamRayLength", &Motorbike_Controller::slipstreamRayLength);
  type.Field("slipstreamStrength", &Motorbike_Controller::slipstreamStrength);
  type.Field("nitroStrength", &Motorbike_Controller::nitroStrength);
  type.Field("addedNitroSpeed", &Motorbike_Controller::addedNitroSpeed);
  type.Field("nitroRegenerationRate", &Motorbike_Controller::nitroRegenerationRate);
  type.Field("nitroDepletionRate", &Motorbike_Controller::nitroDepletionRate);
  type.Field("nitroCapacity", &Motorbike_Controller::nitroCapacity);
  type.Field("nitroAddedSpeed", &Motorbike_Controller::nitroAddedSpeed);
  type.Field("nitroTopSpeed", &Motorbike_Controller::nitroTopSpeed);
  type.Field("nitroGroup", &Motorbike_Controller::nitroGroup);
  type.Field("motorInput", &Motorbike_Controller::motorInput);
  type.Field("brakeInput", &Motorbike_Controller::brakeInput);
  type.Field("steerInput", &Motorbike_Controller::steerInput);
}

// ---------------------------------------------------------------------------------------
// Set-up

void Motorbike_Controller::OnStart() {
  ignoreRaycastLayer_ = engine::Layers::NameToLayer("IgnoreRaycast");
  ignoreCollisionLayer_ = engine::Layers::NameToLayer("IgnoreCollision");
  SetupRigidbody();
  SetupWheels();
  SetupGears(*this);
  SetupAudio(*this);
  SetupMisc(*this);
}

void Motorbike_Controller::SetupRigidbody() {
  rigid = object().GetComponent<engine::Rigidbody>();
  if (!rigid) return;
  rigid->SetCenterOfMass(centerOfMass);
  rigid->drag = 0.01f;
  rigid->angularDrag = 0;
  rigid->maxAngularVelocity = 2;
}

void Motorbike_Controller::SetupWheels() {
  // Index 0 is the front wheel and 1 the rear. WheelSpin uses one index for the collider and
  // component lists, so their order must agree.
  wheeltransformList = {frontWheelTransform, rearWheelTransform};
  wheelcolliderList = {frontWheelCollider, rearWheelCollider};
  wheelsReady_ = vehicle_steps::SetupWheelComponents(*this, 150, 60000, 4500);
  // The rest poses must be read before WheelAlignment first overwrites localRotation, or steering
  // and roll would become part of them.
  if (frontWheelTransform) frontRest_ = frontWheelTransform->transform().localRotation;
  if (rearWheelTransform) rearRest_ = rearWheelTransform->transform().localRotation;
}

// ---------------------------------------------------------------------------------------
// Every frame

void Motorbike_Controller::OnUpdate() {
  // HasWheels is tested first because Rear dereferences the collider; without wheels the bike
  // counts as not rolling forwards.
  ShiftGears(*this, HasWheels() && Rear().rpm() > 0);
  WheelSpin();
  WheelAlignment(engine::Time::deltaTime());
  currentSpeed = CalculateSpeed(*this);
}

void Motorbike_Controller::WheelSpin() {
  if (!HasWheels()) return;
  for (size_t i = 0; i < 2; ++i) {
    engine::WheelHit hit;
    wheelcolliderList[i]->GetGroundHit(hit);
    wheelsComponent[i]->shouldEmit =
        std::fabs(hit.forwardSlip) >= forwardSlipLimit || std::fabs(hit.sidewaysSlip) >= sidewaySlipLimit;
  }
}

void Motorbike_Controller::WheelAlignment(float elapsed) {
  if (!HasWheels()) return;
  // Each mesh rolls with its wheel's rpm; the front one also turns with the steering.
  auto roll = [&](float& spin, const engine::WheelCollider& collider) {
    // At 600 rpm, 0.02 seconds adds 600 / 60 * 360 * 0.02 = 72 degrees. The remainder keeps the
    // angle under one full turn either way, so it never grows large enough to lose float
    // precision.
    spin = std::fmod(spin + collider.rpm() / 60 * 360 * elapsed, 360.0f);
    return engine::math::FromEuler({spin, 0, 0});
  };
  const float steer = Front().steerAngle;
  if (frontWheelTransform) {
    // Read from right to left: roll about the mesh's own x axis, then the built-in pose, then the
    // steering. With the steering innermost, its axis would turn with the rolling wheel.
    frontWheelTransform->transform().localRotation =
        engine::math::FromEuler({0, steer, 0}) * frontRest_ * roll(frontSpin_, Front());
  }
  if (rearWheelTransform) rearWheelTransform->transform().localRotation = rearRest_ * roll(rearSpin_, Rear());
  if (handlebars) {
    // The bars lean with the chassis they are mounted on; upright over a leaning bike they
    // would part from the fork and from the rider's hands.
    const engine::Quat mount = chassis ? chassis->transform().rotation() : Front().transform().rotation();
    handlebars->transform().SetRotation(mount * engine::math::FromEuler({0, steer, 0}));
  }
}

// ---------------------------------------------------------------------------------------
// Every physics step

void Motorbike_Controller::OnPhysicsStep() {
  // Ride, Brake, SteerHelper, ChassisLean and KeepUpright use rigid unchecked and rely on this
  // test.
  if (!rigid) return;
  const engine::Quat rotation = transform().rotation();
  forward_ = rotation * engine::math::kForward;
  up_ = rotation * engine::math::kUp;
  Ride();
  // Must follow Ride, which would otherwise write the torque back after the limiter had cut it.
  if (SpeedLimiter(*this) && HasWheels()) Rear().motorTorque = 0;
  WheelAlignment(engine::Time::deltaTime());
  ApplyDownforce(*this, up_);
  ChassisLean();
  KeepUpright();
  velocityDir = CalculateVelocityDirection();
}

void Motorbike_Controller::Ride() {
  if (!controllable || !HasWheels()) return;

  // Both reversing and speedLimit are still those of the previous step. In reverse the brake acts
  // as the throttle: at half brake the default torque gives -500.
  if (currentSpeed <= speedLimit) Rear().motorTorque = reversing ? -engineTorque * brakeInput : engineTorque * motorInput;

  // Five sixths of the lock at top speed: a bike needs its front wheel more than a bus.
  currentSteerAngle = Lerp(maxSteerAngle, maxSteerAngle * 0.5f, Clamp01(currentSpeed / (3 * topSpeed)));
  // currentSteerAngle is the lock available at this speed, not the wheel's angle. With the
  // defaults, a speed of 75 gives 30 - 15 / 6 = 27.5 degrees, and half steering input turns the
  // wheel 13.75.
  Front().steerAngle = std::clamp(currentSteerAngle * steerInput, -maxSteerAngle, maxSteerAngle);

  Brake();
  SteerHelper();
  engine::WheelFrictionCurve curve = Rear().sidewaysFriction;
  curve.stiffness = traction + 1;
  Rear().sidewaysFriction = curve;

  // Decided on the previous step's velocity: the brake at a standstill backs the bike up.
  reversing = brakeInput > 0 && velocityDir.z <= 0.01f;
  // The drive torque and Brake have already run, so they follow a change of direction in the next
  // step, while the boost below uses the new limit at once.
  speedLimit = reversing ? kReverseSpeed : topSpeed;

  if (currentSpeed < speedLimit && motorInput > 0) rigid->AddForce(forward_ * boost);

  if (enableSlipstream) Slipstream(*this, forward_, ignoreRaycastLayer_, ignoreCollisionLayer_);
  if (enableNitro) Nitro(*this, forward_);
}

void Motorbike_Controller::Brake() {
  if (!reversing && brakeInput > 0) {
    // The push on the body is the same however hard the brake is pressed; only the rear wheel's
    // brake torque scales with the input.
    rigid->AddForce(-forward_ * brakeForce);
    Rear().brakeTorque = brakeInput * brakeTorque;
    // Undoes the drive torque Ride may have set just before calling Brake.
    Rear().motorTorque = 0;
  } else {
    Front().brakeTorque = 0;
    Rear().brakeTorque = 0;
  }
  CoastingDrag(*this, forward_);
  // The lamps follow the brake, as the bus's do: the throttle never goes below zero.
  if (brakelightGroup) brakelightGroup->SetActive(brakeInput > 0.3f);
}

void Motorbike_Controller::SteerHelper() {
  if (!Front().isGrounded() || !Rear().isGrounded()) return;
  const float yaw = engine::math::ToEulerYaw(transform().rotation());
  // Across the 0/360 seam the difference looks huge and the step is skipped.
  if (std::fabs(currentRotation - yaw) < 10) {
    // Swings the velocity part of the way after the nose: with the default 0.5, a 2 degree change
    // of heading turns the direction of travel by 1 degree.
    const engine::Quat turn = engine::math::FromEuler({0, (yaw - currentRotation) * steerHelper, 0});
    rigid->SetVelocity(turn * rigid->velocity());
  }
  // Stored even when the turn was skipped, so the next step measures from a fresh heading; with a
  // wheel off the ground it is not updated.
  currentRotation = yaw;
}

void Motorbike_Controller::ChassisLean() {
  if (!chassis || playbackPosesChassis) return;
  const engine::Vec3 v = transform().InverseTransformDirection(rigid->velocity());
  const engine::Vec3 w = transform().InverseTransformDirection(rigid->angularVelocity());
  // Into the turn: turning right (a positive yaw rate) going forwards leans to the right.
  const float target = leanAmount * w.y * (v.z > 0 ? -1.0f : 1.0f);
  // The clamp is on the lean, not the target: by default a yaw rate of 1 asks for 60 degrees, and
  // the lean heads there until it stops at 40. A 0.02 second step closes 5% of the gap.
  lean = std::clamp(Lerp(lean, target, engine::Time::deltaTime() * leanDamping), -maxLeanAngle, maxLeanAngle);
  const engine::Vec3 angles = chassis->transform().localEulerAngles();
  // Only the yaw is read back from the mesh; pitch is reset to 0 and the roll comes from the
  // signed lean field.
  chassis->transform().localRotation = engine::math::FromEuler({0, angles.y, lean});
}

void Motorbike_Controller::KeepUpright() {
  // The body never rolls: its roll is taken off and so is any spin about its own length. (The
  // physics world's rotation locks hold world axes, which would lock pitch once the bike turns.)
  const engine::Vec3 angles = transform().eulerAngles();
  if (angles.z != 0) transform().SetEulerAngles({angles.x, angles.y, 0});
  const engine::Vec3 forward = transform().forward();
  const engine::Vec3 spin = rigid->angularVelocity();
  // Subtracts the part of the spin that lies along forward, read after the roll was removed: with
  // forward (0, 0, 1), a spin of (0, 1, 2) becomes (0, 1, 0).
  rigid->SetAngularVelocity(spin - forward * glm::dot(spin, forward));
  // Set again every step with the current scale, replacing the unscaled value from SetupRigidbody;
  // at scale 2 the offset doubles.
  rigid->SetCenterOfMass(centerOfMass * engine::Vec3(transform().localScale));
}

engine::Vec3 Motorbike_Controller::CalculateVelocityDirection() const {
  // Public, so it can be called before OnStart has found the body; it then reports no motion.
  if (!rigid) return {0, 0, 0};
  return transform().InverseTransformDirection(rigid->velocity());
}

void Motorbike_Controller::OnCollisionEnter(const engine::Collision& collision) {
  ImpactSounds(*this, collision, [] {});
}
