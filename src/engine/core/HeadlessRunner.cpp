/*
 * Turns a length of time into a whole number of fixed-length frames and runs the engine through
 * them in turn, ending early once it asks to quit.
 */
#include "engine/core/HeadlessRunner.h"

#include <cmath>

#include "engine/core/Engine.h"

namespace engine {

void HeadlessRunner::Step() { engine_.Frame(frameTime_); }

void HeadlessRunner::RunFrames(long long frames) {
  for (long long k = 0; k < frames && !engine_.quitRequested(); ++k) Step();
}

long long HeadlessRunner::FramesFor(double seconds) const {
  // This also keeps the division below from dividing by zero.
  if (seconds <= 0 || frameTime_ <= 0) return 0;
  // Rounded so that 1 s at 1/60 s is 60 frames, not 59 or 61.
  return static_cast<long long>(std::llround(seconds / frameTime_));
}

long long HeadlessRunner::RunSeconds(double seconds) {
  const long long frames = FramesFor(seconds);
  RunFrames(frames);
  return frames;
}

}  // namespace engine
