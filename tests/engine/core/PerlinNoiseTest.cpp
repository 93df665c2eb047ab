#include "engine/core/PerlinNoise.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace engine {
namespace {

TEST(PerlinNoiseTest, StaysInZeroToOneAndUsesMostOfIt) {
  float lowest = 1.0f;
  float highest = 0.0f;
  double sum = 0.0;
  int samples = 0;
  for (int i = 0; i < 300; ++i) {
    for (int j = 0; j < 300; ++j) {
      const float x = -150.0f + i * 1.013f;
      const float y = -150.0f + j * 0.977f;
      const float n = PerlinNoise(x, y);
      ASSERT_GE(n, 0.0f) << x << ", " << y;
      ASSERT_LE(n, 1.0f) << x << ", " << y;
      lowest = std::min(lowest, n);
      highest = std::max(highest, n);
      sum += n;
      ++samples;
    }
  }
  EXPECT_LT(lowest, 0.2f);
  EXPECT_GT(highest, 0.8f);
  EXPECT_NEAR(sum / samples, 0.5, 0.02);
}

TEST(PerlinNoiseTest, IsExactlyOneHalfAtLatticePoints) {
  struct Case {
    float x;
    float y;
  };
  const Case cases[] = {{0, 0}, {1, 2}, {-7, 13}, {255, 256}, {-256, -1}, {1e6f, -3}, {8589934592.0f, 5}};
  for (const Case& c : cases) EXPECT_EQ(PerlinNoise(c.x, c.y), 0.5f) << c.x << ", " << c.y;
}

// The AI samples along time, so a small step in time must only nudge the value; a jump
// would show as a twitch of the steering or throttle.
TEST(PerlinNoiseTest, SmallStepsGiveSmallChanges) {
  struct Line {
    float x;
    float y;
    float dx;
    float dy;
  };
  const Line lines[] = {{-3.0f, 0.37f, 1, 0}, {0.21f, -4.0f, 0, 1}, {250.0f, 17.5f, 1, 0.3f}, {-0.5f, -0.5f, 0.7f, -1}};
  constexpr float kStep = 0.001f;
  for (const Line& line : lines) {
    float previous = PerlinNoise(line.x, line.y);
    float largestChange = 0.0f;
    for (int i = 1; i <= 8000; ++i) {
      const float n = PerlinNoise(line.x + line.dx * kStep * i, line.y + line.dy * kStep * i);
      largestChange = std::max(largestChange, std::fabs(n - previous));
      previous = n;
    }
    // The mapped noise slopes under 1.3 per unit anywhere; 2 leaves room without hiding a jump.
    EXPECT_LT(largestChange, 2.0f * kStep) << line.x << ", " << line.y;
    EXPECT_GT(largestChange, 0.0f) << line.x << ", " << line.y;
  }
}

TEST(PerlinNoiseTest, RepeatsEvery256UnitsIncludingNegativeAndHugeCoordinates) {
  struct Case {
    float x;
    float y;
    float sameX;
    float sameY;
  };
  const Case cases[] = {
      {0.25f, 0.625f, 256.25f, 0.625f},
      {-0.75f, 3.5f, 255.25f, 3.5f},
      {10.125f, -0.375f, 10.125f, 511.625f},
      {128.0f, 0.5f, 1073741696.0f, 0.5f},
      {0.0f, 0.5f, 8589934592.0f, 0.5f},
      {0.0f, 0.5f, -8589934592.0f, 0.5f},
  };
  for (const Case& c : cases) EXPECT_EQ(PerlinNoise(c.x, c.y), PerlinNoise(c.sameX, c.sameY)) << c.sameX << ", " << c.sameY;
}

// Values of the published improved-noise permutation and gradients, worked out separately in
// single precision. Exact: one rounding step off changes every AI's driving, and so every
// replay.
TEST(PerlinNoiseTest, MatchesTheReferenceValuesExactly) {
  struct Case {
    float x;
    float y;
    float expected;
  };
  const Case cases[] = {
      {0.5f, 0.5f, 0x1.2p-1f},
      {3.25f, 7.75f, 0x1.1662a0p-2f},
      {-1.3f, 2.6f, 0x1.f3917cp-2f},
      {100.1f, -50.9f, 0x1.fc2832p-2f},
      {0.1f, 0.37f, 0x1.3a159cp-1f},
      {-0.001f, 1234.567f, 0x1.364ca8p-1f},
  };
  for (const Case& c : cases) EXPECT_EQ(PerlinNoise(c.x, c.y), c.expected) << c.x << ", " << c.y;
}

TEST(PerlinNoiseTest, NonFiniteCoordinatesGiveOneHalf) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const float cases[][2] = {{nan, 0.3f}, {0.3f, nan}, {inf, 0.3f}, {0.3f, -inf}};
  for (const auto& c : cases) EXPECT_EQ(PerlinNoise(c[0], c[1]), 0.5f) << c[0] << ", " << c[1];
}

}  // namespace
}  // namespace engine
