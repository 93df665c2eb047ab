/*
 * Emits particles in a cone around the object's forward axis and moves them under scaled gravity.
 * Each update passes the frame time to Simulate, which ages and moves the living particles,
 * removes the expired ones and then emits new ones. Fractions of a particle wait in owed_ between
 * frames, so the rate holds at any frame length.
 */
#include "engine/physics/ParticleEmitter.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

void ParticleEmitter::Describe(TypeBuilder<ParticleEmitter>& type) {
  type.Field("emitting", &ParticleEmitter::emitting);
  type.Field("emissionRate", &ParticleEmitter::emissionRate, {0, 1e5});
  type.Field("lifetime", &ParticleEmitter::lifetime);
  type.Field("startSpeed", &ParticleEmitter::startSpeed);
  type.Field("startSize", &ParticleEmitter::startSize);
  type.Field("startColor", &ParticleEmitter::startColor);
  type.Field("maxParticles", &ParticleEmitter::maxParticles, {0, 100000});
  type.Field("spreadAngle", &ParticleEmitter::spreadAngle);
  type.Field("gravityModifier", &ParticleEmitter::gravityModifier);
  type.Field("randomSeed", &ParticleEmitter::randomSeed);
  type.Method("Clear", &ParticleEmitter::Clear);
}

void ParticleEmitter::OnCreate() { random_.Seed(static_cast<uint64_t>(static_cast<unsigned>(randomSeed))); }

void ParticleEmitter::OnUpdate() { Simulate(Time::deltaTime()); }

void ParticleEmitter::Emit(int count) {
  const int room = std::max(maxParticles, 0) - particleCount();
  // With room for 5, a request for 10 gives 5; a full emitter gives zero or less and returns
  // below.
  count = std::min(count, room);
  if (count <= 0) return;
  const Transform& t = transform();
  const Vec3 origin = t.position();
  const Vec3 forward = t.forward(), right = t.right(), up = t.up();
  const float cosSpread = std::cos(glm::radians(std::clamp(spreadAngle, 0.0f, 180.0f)));
  for (int k = 0; k < count; ++k) {
    // Uniform over the cone's cap: cos of the angle from forward uniform, then around it.
    const float cosAngle = random_.Range(cosSpread, 1.0f);
    // Rounding could take the difference just below zero, and its root would be NaN.
    const float sinAngle = std::sqrt(std::max(0.0f, 1 - cosAngle * cosAngle));
    const float around = random_.Range(0.0f, 6.28318531f);
    const Vec3 direction = forward * cosAngle + (right * std::cos(around) + up * std::sin(around)) * sinAngle;
    Particle p;
    p.position = origin;
    p.velocity = direction * startSpeed;
    p.size = startSize;
    p.color = startColor;
    p.lifetime = lifetime;
    particles_.push_back(p);
  }
}

void ParticleEmitter::Clear() {
  particles_.clear();
  owed_ = 0;
}

void ParticleEmitter::Simulate(float seconds) {
  if (seconds <= 0) return;
  PhysicsWorld* world = PhysicsWorld::Of(scene());
  const Vec3 pull = (world ? world->gravity() : Vec3(0, -9.81f, 0)) * gravityModifier;
  for (Particle& p : particles_) {
    p.age += seconds;
    // Velocity changes before position, so this step's pull already counts in the movement.
    p.velocity += pull * seconds;
    p.position += p.velocity * seconds;
  }
  std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
  if (!emitting) {
    // Dropping the fraction keeps a restarted emitter from paying out an old debt.
    owed_ = 0;
    return;
  }
  owed_ += static_cast<double>(std::max(emissionRate, 0.0f)) * seconds;
  // The small allowance keeps 0.2 per frame at exactly one particle every five frames.
  const double whole = std::floor(owed_ + 1e-6);
  // Five frames of 0.2 may add up to just under 1; the allowance still counts one particle, and
  // the clamp stops the remainder going negative.
  owed_ = std::max(0.0, owed_ - whole);
  // Particles that find no room are dropped, since owed_ has already been reduced.
  Emit(static_cast<int>(whole));
}

}  // namespace engine
