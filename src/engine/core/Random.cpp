#include "engine/core/Random.h"

#include <utility>

namespace engine {
namespace {

uint64_t RotateLeft(uint64_t value, int bits) { return (value << bits) | (value >> (64 - bits)); }

// splitmix64 spreads any seed, 0 included, over the four state words; xoshiro must never
// start from an all-zero state, and splitmix64 cannot give four zero words in a row.
uint64_t SplitMix64(uint64_t& counter) {
  counter += 0x9e3779b97f4a7c15ull;
  uint64_t z = counter;
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
  return z ^ (z >> 31);
}

constexpr uint32_t kValueSteps = (1u << 24) - 1u;

}  // namespace

Random::Random(uint64_t seed) { Seed(seed); }

void Random::Seed(uint64_t seed) {
  seed_ = seed;
  uint64_t counter = seed;
  for (uint64_t& word : state_) word = SplitMix64(counter);
}

uint64_t Random::NextBits() {
  const uint64_t result = RotateLeft(state_[1] * 5, 7) * 9;
  const uint64_t shifted = state_[1] << 17;
  state_[2] ^= state_[0];
  state_[3] ^= state_[1];
  state_[1] ^= state_[2];
  state_[0] ^= state_[3];
  state_[2] ^= shifted;
  state_[3] = RotateLeft(state_[3], 45);
  return result;
}

int Random::Range(int min, int maxExclusive) {
  if (maxExclusive <= min) return min;
  // At most 2^32 - 1 values, so the width fits 64 bits without overflow.
  const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - static_cast<int64_t>(min));
  // Draws below 2^64 mod span would make the low results more likely than the rest.
  const uint64_t threshold = (0 - span) % span;
  uint64_t bits = NextBits();
  while (bits < threshold) bits = NextBits();
  return static_cast<int>(static_cast<int64_t>(min) + static_cast<int64_t>(bits % span));
}

float Random::Value() {
  // The top 24 bits fill a float mantissa exactly; dividing by 2^24 - 1 reaches 1 itself.
  // Both the integer and the divisor are exact floats and IEEE division rounds the same
  // everywhere, so this mapping is portable.
  const uint32_t steps = static_cast<uint32_t>(NextBits() >> 40);
  return static_cast<float>(steps) / static_cast<float>(kValueSteps);
}

float Random::Range(float min, float max) {
  if (min > max) std::swap(min, max);
  const float t = Value();
  // Weighted ends rather than min + (max - min) * t: it cannot overflow for far-apart ends
  // and gives min and max exactly at t = 0 and t = 1.
  const float value = min * (1.0f - t) + max * t;
  if (value < min) return min;
  if (value > max) return max;
  return value;
}

Random& Random::Global() {
  static Random global;
  return global;
}

}  // namespace engine
