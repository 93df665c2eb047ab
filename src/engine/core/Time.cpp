/*
 * Advances the scaled, unscaled and physics clocks: BeginFrame adds the frame's time, then
 * TakeDuePhysicsSteps tells how many fixed steps that time has made due.
 */
#include "engine/core/Time.h"

#include <algorithm>

namespace engine {

float Time::deltaTime() { return inPhysicsStep_ ? kPhysicsStep : delta_; }

void Time::Reset() {
  delta_ = unscaledDelta_ = 0;
  timeScale_ = 1;
  time_ = unscaledTime_ = fixedTime_ = accumulator_ = 0;
  frameCount_ = 0;
  inPhysicsStep_ = false;
}

void Time::BeginFrame(float unscaledDelta) {
  unscaledDelta_ = std::max(0.0f, unscaledDelta);
  // The cap comes before the time scale. A 1 s hitch at scale 1 adds 1/3 s, which is 16 steps with
  // about 0.013 s carried over.
  delta_ = std::min(unscaledDelta_, kMaximumDeltaTime) * timeScale_;
  unscaledTime_ += unscaledDelta_;
  time_ += delta_;
  accumulator_ += delta_;
  ++frameCount_;
}

int Time::TakeDuePhysicsSteps() {
  // The tolerance keeps 0.02 s frames at exactly one step each despite binary rounding.
  constexpr double kTolerance = 1e-7;
  int steps = 0;
  while (accumulator_ + kTolerance >= kPhysicsStep) {
    accumulator_ -= kPhysicsStep;
    ++steps;
  }
  // The tolerance can take a step slightly early and leave a tiny negative rest, which is dropped.
  if (accumulator_ < 0) accumulator_ = 0;
  return steps;
}

void Time::BeginPhysicsStep() { inPhysicsStep_ = true; }

void Time::EndPhysicsStep() {
  inPhysicsStep_ = false;
  fixedTime_ += kPhysicsStep;
}

}  // namespace engine
