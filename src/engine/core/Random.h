#pragma once

#include <cstdint>

namespace engine {

// The engine's seeded random source: xoshiro256** seeded through splitmix64.
// Every mapping from raw bits to numbers is written out here, integer-exact where it can be,
// so the same seed gives the same race on any compiler and standard library.
// Changing anything that alters the drawn values breaks recorded replays.
class Random {
 public:
  explicit Random(uint64_t seed = 0);

  // Restarts the sequence from the beginning for this seed.
  void Seed(uint64_t seed);
  uint64_t seed() const { return seed_; }

  // Uniform whole number with min <= n < maxExclusive, without bias; covers the whole int
  // range. An empty range (maxExclusive <= min) gives min and draws nothing.
  int Range(int min, int maxExclusive);

  // Uniform in [min, max], both ends included; min > max is taken as the swapped range.
  float Range(float min, float max);

  // Uniform in [0, 1], both ends included, on a grid of 2^24 - 1 equal steps.
  float Value();

  // The next raw 64 bits of the sequence.
  uint64_t NextBits();

  // The source seeded by the command line's --seed; game code draws from this one.
  static Random& Global();

 private:
  uint64_t seed_ = 0;
  uint64_t state_[4] = {};
};

}  // namespace engine
