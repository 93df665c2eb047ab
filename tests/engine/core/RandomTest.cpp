#include "engine/core/Random.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace engine {
namespace {

// Replays store only the seed, so these values must never change. They were worked out
// separately from the published xoshiro256** and splitmix64 steps, not read back from this
// code.
TEST(RandomTest, FixedSeedsGiveThePinnedFirstValues) {
  struct Case {
    uint64_t seed;
    std::array<uint64_t, 4> bits;
  };
  const Case cases[] = {
      {0, {0x99ec5f36cb75f2b4ull, 0xbf6e1f784956452aull, 0x1a5f849d4933e6e0ull, 0x6aa594f1262d2d2cull}},
      {42, {0x15780b2e0c2ec716ull, 0x6104d9866d113a7eull, 0xae17533239e499a1ull, 0xecb8ad4703b360a1ull}},
      {12345, {0xbe6a36374160d49bull, 0x214aaa0637a688c6ull, 0xf69d16de9954d388ull, 0x0c60048c4e96e033ull}},
  };
  for (const Case& c : cases) {
    Random random(c.seed);
    for (uint64_t expected : c.bits) EXPECT_EQ(random.NextBits(), expected) << "seed " << c.seed;
  }
}

TEST(RandomTest, FixedSeedGivesThePinnedRangesAndValues) {
  Random wholes(42);
  std::vector<int> drawn;
  for (int i = 0; i < 6; ++i) drawn.push_back(wholes.Range(0, 100));
  EXPECT_EQ(drawn, (std::vector<int>{42, 2, 9, 93, 76, 84}));

  Random full(42);
  EXPECT_EQ(full.Range(INT_MIN, INT_MAX), -1582902716);
  EXPECT_EQ(full.Range(INT_MIN, INT_MAX), 1310069764);

  // Exact, not near: a value one rounding step off still sends a replay elsewhere.
  Random values(42);
  EXPECT_EQ(values.Value(), 0x1.5780b2p-4f);
  EXPECT_EQ(values.Value(), 0x1.841366p-2f);
  EXPECT_EQ(values.Value(), 0x1.5c2ea8p-1f);

  Random spans(42);
  EXPECT_EQ(spans.Range(-2.0f, 5.0f), -1.4129592180252075f);
  EXPECT_EQ(spans.Range(-2.0f, 5.0f), 0.6528618335723877f);
  EXPECT_EQ(spans.Range(5.0f, -2.0f), 2.7603042125701904f);
}

// A mix of every kind of draw, so any call that consumed a different amount would show.
std::vector<double> MixedDraws(Random& random, int count) {
  std::vector<double> out;
  for (int i = 0; i < count; ++i) {
    out.push_back(random.Range(-1000, 1000));
    out.push_back(random.Range(-2.0f, 5.0f));
    out.push_back(random.Value());
    out.push_back(random.Range(3, 3));
  }
  return out;
}

TEST(RandomTest, SameSeedRepeatsTheSequenceAndReseedingRestartsIt) {
  Random first(7);
  Random second(7);
  const std::vector<double> sequence = MixedDraws(first, 200);
  EXPECT_EQ(MixedDraws(second, 200), sequence);

  first.Seed(7);
  EXPECT_EQ(first.seed(), 7u);
  EXPECT_EQ(MixedDraws(first, 200), sequence);
}

TEST(RandomTest, DifferentSeedsGiveDifferentSequences) {
  const uint64_t seeds[] = {0, 1, 2, 42, UINT64_MAX};
  for (uint64_t a : seeds) {
    for (uint64_t b : seeds) {
      if (a == b) continue;
      Random left(a);
      Random right(b);
      int same = 0;
      for (int i = 0; i < 16; ++i) same += left.Range(0, 10) == right.Range(0, 10) ? 1 : 0;
      EXPECT_LT(same, 8) << "seeds " << a << " and " << b;
    }
  }
}

TEST(RandomTest, WholeRangeStaysInBoundsAndReachesEveryValue) {
  struct Case {
    int min;
    int maxExclusive;
    int64_t lowest;
    int64_t highest;
  };
  // Empty ranges give min; the rest give min <= n < maxExclusive.
  const Case cases[] = {
      {0, 1, 0, 0},
      {1, 1, 1, 1},
      {5, 3, 5, 5},
      {-3, 3, -3, 2},
      {INT_MAX - 1, INT_MAX, INT_MAX - 1, INT_MAX - 1},
      {INT_MIN, INT_MIN + 2, INT_MIN, INT_MIN + 1},
  };
  for (const Case& c : cases) {
    Random random(11);
    int64_t lowest = INT64_MAX;
    int64_t highest = INT64_MIN;
    for (int i = 0; i < 2000; ++i) {
      const int64_t n = random.Range(c.min, c.maxExclusive);
      lowest = std::min(lowest, n);
      highest = std::max(highest, n);
    }
    EXPECT_EQ(lowest, c.lowest) << c.min << ".." << c.maxExclusive;
    EXPECT_EQ(highest, c.highest) << c.min << ".." << c.maxExclusive;
  }
}

TEST(RandomTest, FullIntRangeSpreadsOverBothHalvesWithoutOverflow) {
  Random random(3);
  int negative = 0;
  int64_t lowest = INT64_MAX;
  int64_t highest = INT64_MIN;
  constexpr int kDraws = 20000;
  for (int i = 0; i < kDraws; ++i) {
    const int n = random.Range(INT_MIN, INT_MAX);
    negative += n < 0 ? 1 : 0;
    lowest = std::min<int64_t>(lowest, n);
    highest = std::max<int64_t>(highest, n);
  }
  EXPECT_NEAR(negative, kDraws / 2, kDraws / 50);
  // With 20000 draws over 2^32 values the extremes land within a small fraction of the ends.
  EXPECT_LT(lowest, static_cast<int64_t>(INT_MIN) + (int64_t{1} << 22));
  EXPECT_GT(highest, static_cast<int64_t>(INT_MAX) - (int64_t{1} << 22));
}

TEST(RandomTest, EmptyRangeDrawsNothingFromTheSequence) {
  Random used(5);
  Random fresh(5);
  EXPECT_EQ(used.Range(1, 1), 1);
  EXPECT_EQ(used.Range(9, -9), 9);
  EXPECT_EQ(used.NextBits(), fresh.NextBits());
}

// "1 up to but excluding 4": each grid position 1..3 equally likely, never 4.
TEST(RandomTest, SmallRangeGivesEachValueEquallyOften) {
  Random random(2024);
  constexpr int kDraws = 30000;
  std::array<int, 5> counts{};
  for (int i = 0; i < kDraws; ++i) {
    const int n = random.Range(1, 4);
    ASSERT_GE(n, 1);
    ASSERT_LE(n, 3);
    ++counts[n];
  }
  EXPECT_EQ(counts[4], 0);
  const double expected = kDraws / 3.0;
  double chiSquare = 0.0;
  for (int n = 1; n <= 3; ++n) chiSquare += (counts[n] - expected) * (counts[n] - expected) / expected;
  // 13.8 is the 0.1% tail of chi-square with two degrees of freedom.
  EXPECT_LT(chiSquare, 13.8) << counts[1] << " " << counts[2] << " " << counts[3];
}

TEST(RandomTest, ValueIsUniformOverZeroToOne) {
  Random random(99);
  constexpr int kDraws = 50000;
  constexpr int kBuckets = 10;
  std::array<int, kBuckets> counts{};
  for (int i = 0; i < kDraws; ++i) {
    const float v = random.Value();
    ASSERT_GE(v, 0.0f);
    ASSERT_LE(v, 1.0f);
    ++counts[std::min(kBuckets - 1, static_cast<int>(v * kBuckets))];
  }
  const double expected = static_cast<double>(kDraws) / kBuckets;
  double chiSquare = 0.0;
  for (int count : counts) chiSquare += (count - expected) * (count - expected) / expected;
  // 27.9 is the 0.1% tail of chi-square with nine degrees of freedom.
  EXPECT_LT(chiSquare, 27.9);
}

TEST(RandomTest, FloatRangeStaysWithinBothEndsInEitherOrder) {
  struct Case {
    float a;
    float b;
  };
  const float big = std::numeric_limits<float>::max();
  const Case cases[] = {{0.0f, 1.0f}, {-2.5f, 7.5f}, {0.01f, 0.25f}, {5.0f, -5.0f}, {-big, big}, {3.0f, 3.0f}};
  for (const Case& c : cases) {
    const float low = std::min(c.a, c.b);
    const float high = std::max(c.a, c.b);
    Random random(17);
    float lowest = high;
    float highest = low;
    for (int i = 0; i < 5000; ++i) {
      const float v = random.Range(c.a, c.b);
      ASSERT_TRUE(std::isfinite(v)) << c.a << ".." << c.b;
      ASSERT_GE(v, low) << c.a << ".." << c.b;
      ASSERT_LE(v, high) << c.a << ".." << c.b;
      lowest = std::min(lowest, v);
      highest = std::max(highest, v);
    }
    // The draws fill the range, not just a corner of it.
    const double width = static_cast<double>(high) - static_cast<double>(low);
    EXPECT_LE(static_cast<double>(lowest) - low, width * 0.01) << c.a << ".." << c.b;
    EXPECT_LE(high - static_cast<double>(highest), width * 0.01) << c.a << ".." << c.b;
  }
}

// Between two neighbouring floats there is nothing else, so every draw must be one of the
// two ends, and both ends must come up.
TEST(RandomTest, FloatRangeIncludesBothEnds) {
  const float low = 1.0f;
  const float high = std::nextafter(1.0f, 2.0f);
  Random random(8);
  int lows = 0;
  int highs = 0;
  for (int i = 0; i < 1000; ++i) {
    const float v = random.Range(low, high);
    lows += v == low ? 1 : 0;
    highs += v == high ? 1 : 0;
  }
  EXPECT_EQ(lows + highs, 1000);
  EXPECT_GT(lows, 300);
  EXPECT_GT(highs, 300);
}

TEST(RandomTest, GlobalSourceIsOneSharedGeneratorThatFollowsItsSeed) {
  Random& global = Random::Global();
  EXPECT_EQ(&global, &Random::Global());
  Random::Global().Seed(1234);
  Random expected(1234);
  EXPECT_EQ(Random::Global().seed(), 1234u);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(Random::Global().Range(0, 1000), expected.Range(0, 1000));
  Random::Global().Seed(0);
}

}  // namespace
}  // namespace engine
