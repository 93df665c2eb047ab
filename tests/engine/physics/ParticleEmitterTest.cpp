/*
 * Checks the particle emitter by running the engine at the fixture's fixed step and reading back
 * particle counts, positions and velocities. An emitter emits by itself while frames run, so tests
 * that need an exact burst switch that off first and call Emit, which adds its particles at once,
 * without a frame.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/physics/ParticleEmitter.h"
#include "PhysicsFixture.h"

namespace {

using engine::ParticleEmitter;
using engine::Vec3;
using physics_test::PhysicsTest;

class ParticleTest : public PhysicsTest {
 protected:
  ParticleEmitter* Emitter(Vec3 position = {0, 0, 0}) {
    auto* o = Create("Smoke");
    o->transform().localPosition = position;
    return o->AddComponent<ParticleEmitter>();
  }
};

TEST_F(ParticleTest, ContinuousEmissionFollowsTheRateAndStopsWhenSwitchedOff) {
  ParticleEmitter* e = Emitter();
  e->emissionRate = 10;
  RunSeconds(1);
  EXPECT_EQ(e->particleCount(), 10);
  e->emitting = false;
  RunSeconds(1);
  EXPECT_EQ(e->particleCount(), 10) << "alive, but no more come";
  e->Emit(3);
  EXPECT_EQ(e->particleCount(), 13);
}

TEST_F(ParticleTest, ParticlesMoveEveryFrameAndDieAtTheirLifetime) {
  ParticleEmitter* e = Emitter({1, 2, 3});
  e->emitting = false;
  e->lifetime = 0.5f;
  e->startSpeed = 2;
  e->spreadAngle = 0;
  e->transform().localRotation = engine::math::FromEuler({0, 90, 0});  // forward is +x
  e->Emit(4);
  RunSeconds(0.3);
  ASSERT_EQ(e->particleCount(), 4);
  for (const engine::Particle& p : e->particles()) {
    // At speed 2 for 0.3 s each has gone 0.6 along +x, from 1 to 1.6.
    EXPECT_NEAR(glm::length(p.position - Vec3(1 + 2 * 0.3f, 2, 3)), 0.0f, 1e-4f);
  }
  RunSeconds(0.3);
  EXPECT_EQ(e->particleCount(), 0);
}

TEST_F(ParticleTest, GravityBendsThemAndTheConeBoundsTheirDirections) {
  ParticleEmitter* e = Emitter();
  e->emitting = false;
  e->gravityModifier = 1;
  e->startSpeed = 0;
  e->Emit(1);
  RunSeconds(1);
  // 50 steps that raise the speed before moving fall 9.81 * 0.0004 * 1275 = 5.003, where the
  // smooth formula gives 4.905.
  EXPECT_NEAR(e->particles()[0].position.y, -9.81f * 0.02f * 0.02f * 50 * 51 / 2, 1e-3f);

  ParticleEmitter* cone = Emitter();
  cone->emitting = false;
  cone->spreadAngle = 30;
  cone->startSpeed = 1;
  cone->maxParticles = 200;
  cone->Emit(500);
  EXPECT_EQ(cone->particleCount(), 200) << "capped";
  float widest = 0;
  for (const engine::Particle& p : cone->particles()) {
    // At speed 1 the velocity's z is the cosine of the angle to the forward axis. Rounding can
    // push it past 1, where acos gives NaN, which max would silently drop; hence the clamp.
    widest = std::max(widest, glm::degrees(std::acos(std::clamp(p.velocity.z, -1.0f, 1.0f))));
  }
  EXPECT_LE(widest, 30.01f);
  EXPECT_GT(widest, 20.0f) << "and they fill it";
}

TEST_F(ParticleTest, TheSameSeedEmitsTheSameParticlesAndPauseFreezesThem) {
  ParticleEmitter* a = Emitter();
  ParticleEmitter* b = Emitter();
  for (ParticleEmitter* e : {a, b}) e->Emit(20);
  ASSERT_EQ(a->particleCount(), b->particleCount());
  for (int k = 0; k < a->particleCount(); ++k) EXPECT_EQ(a->particles()[k].velocity, b->particles()[k].velocity);
  const Vec3 before = a->particles()[0].position;
  engine::Time::SetTimeScale(0);
  RunSeconds(1);
  EXPECT_EQ(a->particles()[0].position, before);
  engine::Time::SetTimeScale(1);
}

}  // namespace
