#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Random.h"
#include "engine/core/Reflection.h"

namespace engine {

struct Particle {
  Vec3 position{0, 0, 0};
  Vec3 velocity{0, 0, 0};
  float size = 1;
  Color color;
  float age = 0;
  float lifetime = 1;
};

// Particles as data: emitted from the object's position along a cone around its forward,
// moved every frame by the scaled frame time, gone after their lifetime. Drawing is the
// renderer's business.
class ParticleEmitter : public Component {
 public:
  bool emitting = true;      // continuous emission at emissionRate
  float emissionRate = 10;   // particles per second
  float lifetime = 5;        // seconds
  float startSpeed = 5;      // m/s
  float startSize = 1;
  Color startColor = Color::White();
  int maxParticles = 1000;
  float spreadAngle = 25;    // half-angle of the emission cone, degrees
  float gravityModifier = 0; // times the scene's gravity
  int randomSeed = 0;

  // Emits `count` particles now (fewer when maxParticles would be passed).
  void Emit(int count);
  void Clear();
  int particleCount() const { return static_cast<int>(particles_.size()); }
  const std::vector<Particle>& particles() const { return particles_; }
  // Advances the particles by `seconds` and emits what continuous emission owes.
  void Simulate(float seconds);

  static void Describe(TypeBuilder<ParticleEmitter>& type);

 protected:
  void OnCreate() override;
  void OnUpdate() override;

 private:
  Random random_;
  double owed_ = 0;  // continuous emission not yet made whole
  std::vector<Particle> particles_;
};

}  // namespace engine
