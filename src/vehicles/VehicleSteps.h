#pragma once

// The steps the car and the motorbike controllers share, written once over either kind. Both
// controllers carry the same field names for these, so each step reads the same fields on
// whichever it is given; where the two differ (which wheels are driven, which wheel tells
// that the vehicle rolls forward), the caller says.

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Layers.h"
#include "engine/core/Math.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/physics/Collision.h"
#include "engine/physics/ParticleEmitter.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "audio/SoundManager.h"
#include "race/RaceManager.h"
#include "race/Statistics.h"
#include "vehicles/RacerReach.h"
#include "vehicles/Wheels.h"

namespace vehicle_steps {

inline float Clamp01(float value) { return std::clamp(value, 0.0f, 1.0f); }
inline float Lerp(float from, float to, float t) { return from + (to - from) * t; }
inline float InverseLerp(float from, float to, float value) {
  return from == to ? 0 : Clamp01((value - from) / (to - from));
}
inline float MoveTowards(float current, float target, float maxDelta) {
  if (std::fabs(target - current) <= maxDelta) return target;
  return current + (target > current ? maxDelta : -maxDelta);
}

// The speed each gear tops out at, evenly up to the top speed; the last one well above it (and
// what nitro adds), so the last gear is never left upwards.
// Finds the Wheels beside each of the vehicle's wheel colliders, in the colliders' order, and
// sets each up with this suspension. False when a collider or its Wheels is missing.
template <class Vehicle>
bool SetupWheelComponents(Vehicle& v, float mass, float spring, float damper) {
  v.wheelsComponent.clear();
  bool complete = true;
  for (const engine::Ref<engine::WheelCollider>& collider : v.wheelcolliderList) {
    Wheels* wheels = collider ? collider->object().GetComponent<Wheels>() : nullptr;
    v.wheelsComponent.emplace_back(wheels);
    if (!wheels) complete = false;
  }
  for (const engine::Ref<Wheels>& wheels : v.wheelsComponent) {
    if (wheels) wheels->SetupWheelCollider(mass, spring, damper);
  }
  return complete;
}

template <class Vehicle>
void SetupGears(Vehicle& v) {
  v.numberOfGears = std::max(v.numberOfGears, 2);
  v.gearSpeeds.assign(static_cast<size_t>(v.numberOfGears), 0.0f);
  for (int i = 0; i < v.numberOfGears; ++i) {
    v.gearSpeeds[static_cast<size_t>(i)] =
        Lerp(0, v.topSpeed, static_cast<float>(i) / static_cast<float>(v.numberOfGears));
  }
  v.gearSpeeds.back() = v.topSpeed + 60;
  v.currentGear = 1;
}

template <class Vehicle>
void SetupAudio(Vehicle& v) {
  if (v.engineAudioSource) {
    v.engineAudioSource->clip = v.engineSound;
    v.engineAudioSource->loop = true;
    v.engineAudioSource->spatialBlend = 1;
    v.engineAudioSource->minDistance = 3;
    v.engineAudioSource->Play();
  }
  if (v.nitroAudioSource) {
    v.nitroAudioSource->clip = v.nitroSound;
    v.nitroAudioSource->loop = true;
    v.nitroAudioSource->spatialBlend = 1;
    v.nitroAudioSource->minDistance = 3;
    v.nitroAudioSource->Stop();
  }
}

template <class Vehicle>
void SetupMisc(Vehicle& v) {
  v.topspeedCache = v.topSpeed;
  v.speedLimit = v.topSpeed;
  v.nitroTopSpeed = v.topSpeed + v.nitroAddedSpeed;
  if (v.brakelightGroup) v.brakelightGroup->SetActive(false);
  if (v.nitroGroup) {
    v.nitroGroup->SetActive(true);
    // Flames come only from the bursts while nitro burns.
    for (engine::SceneObject* child : v.nitroGroup->children()) {
      if (auto* emitter = child->GetComponent<engine::ParticleEmitter>()) emitter->emitting = false;
    }
  }
  // Inside a race the countdown releases the racers.
  if (v.controllable && RaceManager::instance) v.controllable = false;
}

template <class Vehicle>
void EngineSound(Vehicle& v) {
  if (!v.engineAudioSource) return;
  const float gearTop = v.gearSpeeds[static_cast<size_t>(v.currentGear)];
  const float pitch = gearTop > 0 ? v.currentSpeed / gearTop + 1 : 1;
  v.engineAudioSource->pitch = MoveTowards(v.engineAudioSource->pitch, pitch, 0.05f);
  v.engineAudioSource->volume = MoveTowards(v.engineAudioSource->volume, std::fabs(v.motorInput) + 0.75f, 0.05f);
}

// Up a gear past its top speed while rolling forward, down below the one before.
template <class Vehicle>
void ShiftGears(Vehicle& v, bool rollingForward) {
  if (v.gearSpeeds.empty()) return;
  const int lastGear = static_cast<int>(v.gearSpeeds.size()) - 1;
  if (v.currentGear < lastGear && v.currentSpeed >= v.gearSpeeds[static_cast<size_t>(v.currentGear)] && rollingForward) {
    ++v.currentGear;
  }
  if (v.currentGear > 1 && v.currentSpeed < v.gearSpeeds[static_cast<size_t>(v.currentGear - 1)]) --v.currentGear;
  EngineSound(v);
}

// Speed in the vehicle's unit from the body's velocity, rounded half to even.
template <class Vehicle>
float CalculateSpeed(const Vehicle& v) {
  if (!v.rigid) return 0;
  return std::nearbyint(glm::length(v.rigid->velocity()) * v.SpeedFactor());
}

// A drag of 250 N against the way of travel when nothing is pressed above 1 m/s.
template <class Vehicle>
void CoastingDrag(Vehicle& v, const engine::Vec3& forward) {
  if (v.motorInput == 0 && v.brakeInput == 0 && glm::length(v.rigid->velocity()) > 1) {
    v.rigid->AddForce((v.velocityDir.z >= 0.01f ? -forward : forward) * 250.0f);
  }
}

// A pull towards the racer right ahead, for a fast vehicle on the throttle.
template <class Vehicle>
void Slipstream(Vehicle& v, const engine::Vec3& forward, int ignoreRaycastLayer, int ignoreCollisionLayer) {
  // Only a fast vehicle on the throttle can gain anything, so the ray waits for that.
  if (v.currentSpeed <= 40 || v.motorInput <= 0) return;
  const engine::Vec3 origin = v.transform().position() + engine::Vec3(0, v.slipstreamRayHeight, 0);
  const engine::SceneObject* self = &v.object();
  while (self->parent()) self = self->parent();
  // Mostly nobody is near enough ahead: then whatever the ray met would not count, and it is
  // not cast (the world still takes in what moved, as the cast would have had it do).
  if (!RacerReach::MayMeetRacer(v.scene(), *self, origin, forward, v.slipstreamRayLength)) {
    engine::Physics::CatchUp();
    return;
  }
  const unsigned defaultRays = ~engine::Layers::Mask(ignoreRaycastLayer);
  // The ray starts inside the vehicle: its own parts ahead of that point are no racer to follow.
  const std::optional<engine::RaycastHit> hit =
      engine::Physics::Raycast(origin, forward, v.slipstreamRayLength, defaultRays, false, v.rigid.get());
  if (!hit || !hit->object) return;
  if (hit->object->layer == ignoreCollisionLayer) return;
  engine::SceneObject* root = hit->object;
  while (root->parent()) root = root->parent();
  if (root == self || !root->GetComponent<Statistics>()) return;
  v.rigid->AddForce(forward * v.slipstreamStrength, engine::ForceMode::Acceleration);
}

// Burns the tank while held on the throttle (a higher top speed and a push), refills it when
// let go, with the flames and the sound following.
template <class Vehicle>
void Nitro(Vehicle& v, const engine::Vec3& forward) {
  const float step = engine::Time::deltaTime();
  if (v.usingNitro && v.nitroCapacity > 0 && v.motorInput > 0) {
    v.topSpeed = v.nitroTopSpeed;
    v.nitroCapacity = MoveTowards(v.nitroCapacity, 0, v.nitroDepletionRate * step);
    v.rigid->AddForce(forward * v.nitroStrength, engine::ForceMode::Acceleration);
    if (v.nitroAudioSource) {
      if (!v.nitroAudioSource->isPlaying()) v.nitroAudioSource->Play();
      v.nitroAudioSource->volume = Lerp(v.nitroAudioSource->volume, 1, Clamp01(2 * step));
      v.nitroAudioSource->pitch = Lerp(v.nitroAudioSource->pitch, 1.5f, Clamp01(2 * step));
    }
    if (v.nitroGroup) {
      for (engine::SceneObject* child : v.nitroGroup->children()) {
        if (auto* emitter = child->GetComponent<engine::ParticleEmitter>()) emitter->Emit(1);
      }
    }
    return;
  }
  if (v.nitroAudioSource) {
    v.nitroAudioSource->volume = Lerp(v.nitroAudioSource->volume, 0, Clamp01(2 * step));
    v.nitroAudioSource->pitch = Lerp(v.nitroAudioSource->pitch, 1, Clamp01(2 * step));
  }
  v.topSpeed = v.topspeedCache;
  if (!v.usingNitro && v.nitroRegenerationRate > 0) {
    v.nitroCapacity = MoveTowards(v.nitroCapacity, 1, v.nitroRegenerationRate * step);
  }
}

// Holds the vehicle at its limit: the velocity cut back to it. Returns whether it cut, so the
// caller takes the drive off its driven wheels.
template <class Vehicle>
bool SpeedLimiter(Vehicle& v) {
  if (v.currentSpeed <= v.speedLimit) return false;
  const engine::Vec3 velocity = v.rigid->velocity();
  const float length = glm::length(velocity);
  if (length > 0) v.rigid->SetVelocity(velocity / length * (v.speedLimit / v.SpeedFactor()));
  return true;
}

template <class Vehicle>
void ApplyDownforce(Vehicle& v, const engine::Vec3& up) {
  v.rigid->AddForce(-up * (v.downforce * glm::length(v.rigid->velocity())));
}

// A crash sound at every contact of a hard enough hit, louder the faster the vehicle went;
// `alsoAtEachContact` adds what a kind of vehicle says on top (the bus driver's voice).
template <class Vehicle, class Extra>
void ImpactSounds(Vehicle& v, const engine::Collision& collision, Extra alsoAtEachContact) {
  if (glm::length(collision.relativeVelocity) < 5) return;
  const float volume = InverseLerp(5, 100, v.currentSpeed);
  for (const engine::ContactPoint& contact : collision.contacts) {
    if (!SoundManager::instance || v.crashSounds.empty()) continue;
    const int pick = engine::Random::Global().Range(0, static_cast<int>(v.crashSounds.size()));
    SoundManager::instance->PlayClip(v.crashSounds[static_cast<size_t>(pick)], contact.point, volume, 1);
    alsoAtEachContact();
  }
}

}  // namespace vehicle_steps
