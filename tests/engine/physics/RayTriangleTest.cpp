// The grids' own ray-triangle test against Bullet's triangle callback: the same hits, the same
// fractions and normals bit for bit, on a bumpy road's triangles and on rays grazing their
// edges and corners, where a rounding difference would show first.

#include <gtest/gtest.h>

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "engine/physics/RayTriangle.h"

namespace {

using engine::physics_detail::RayMeetsTriangle;

// Bullet's answer for one triangle: what it reports, with the grids' flags.
struct BulletTriangle : btTriangleRaycastCallback {
  BulletTriangle(const btVector3& from, const btVector3& to, btScalar before)
      : btTriangleRaycastCallback(from, to, kF_FilterBackfaces | kF_UseGjkConvexCastRaytest) {
    m_hitFraction = before;
  }
  btScalar reportHit(const btVector3& n, btScalar f, int, int) override {
    hit = true;
    normal = n;
    fraction = f;
    return f;
  }
  bool hit = false;
  btVector3 normal{0, 0, 0};
  btScalar fraction = 0;
};

bool SameBits(btScalar a, btScalar b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Tests one ray and triangle both ways; false with a message when they differ.
::testing::AssertionResult Agree(const btVector3& from, const btVector3& to, btVector3 (&corners)[3], btScalar before) {
  BulletTriangle bullet(from, to, before);
  bullet.processTriangle(corners, 0, 0);
  btScalar fraction = -1;
  btVector3 normal(0, 0, 0);
  const bool ours = RayMeetsTriangle(from, to, corners[0], corners[1], corners[2], before, fraction, normal);
  if (ours != bullet.hit) return ::testing::AssertionFailure() << "hit " << ours << " vs Bullet's " << bullet.hit;
  if (!ours) return ::testing::AssertionSuccess();
  for (int k = 0; k < 3; ++k) {
    if (!SameBits(normal[k], bullet.normal[k])) return ::testing::AssertionFailure() << "normal differs on axis " << k;
  }
  if (!SameBits(fraction, bullet.fraction)) {
    return ::testing::AssertionFailure() << "fraction " << fraction << " vs Bullet's " << bullet.fraction;
  }
  return ::testing::AssertionSuccess();
}

// A road of quads 2 m across with bumps and a camber, far from the origin as a track's are.
std::vector<btVector3> Road(std::mt19937& random, int side, const btVector3& corner) {
  std::uniform_real_distribution<float> bump(-0.15f, 0.15f);
  std::vector<btVector3> triangles;
  auto at = [&](int x, int z) {
    return corner + btVector3(2.0f * x, 0.05f * x + 0.3f * std::sin(0.7f * z) + bump(random), 2.0f * z);
  };
  for (int z = 0; z < side; ++z) {
    for (int x = 0; x < side; ++x) {
      const btVector3 a = at(x, z), b = at(x + 1, z), c = at(x, z + 1), d = at(x + 1, z + 1);
      for (const btVector3& v : {a, c, b, b, c, d}) triangles.push_back(v);
    }
  }
  return triangles;
}

TEST(RayTriangleTest, WheelRaysDownOntoARoadMatchBulletBitForBit) {
  std::mt19937 random(7);
  const btVector3 corner(-412.5f, 37.25f, 903.75f);
  std::vector<btVector3> road = Road(random, 12, corner);
  std::uniform_real_distribution<float> across(0.0f, 24.0f), tilt(-0.3f, 0.3f), length(0.5f, 3.0f);
  int hits = 0;
  for (int ray = 0; ray < 4000; ++ray) {
    const btVector3 from = corner + btVector3(across(random), 1.2f, across(random));
    const btVector3 to = from + btVector3(tilt(random), -1, tilt(random)).normalized() * length(random);
    for (size_t t = 0; t < road.size(); t += 3) {
      btVector3 corners[3] = {road[t], road[t + 1], road[t + 2]};
      ASSERT_TRUE(Agree(from, to, corners, 1)) << "ray " << ray << " triangle " << t / 3;
      btScalar fraction;
      btVector3 normal;
      hits += RayMeetsTriangle(from, to, corners[0], corners[1], corners[2], 1, fraction, normal);
    }
  }
  EXPECT_GT(hits, 1000);  // most rays reach the road: the comparison saw real hits
}

// Rays aimed at a triangle's corners and at points on its edges, nudged by a few units in the
// last place, from above and below, across and along, some longer than the road: the tolerance
// past an edge, the back-face filter and the limit `before` all decide here.
TEST(RayTriangleTest, RaysGrazingEdgesAndCornersMatchBulletBitForBit) {
  std::mt19937 random(11);
  const btVector3 corner(1500.0f, -3.0f, -2200.0f);
  std::vector<btVector3> road = Road(random, 4, corner);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f), spread(-1.0f, 1.0f);
  std::uniform_int_distribution<int> ulps(-4, 4);
  const btScalar befores[] = {1, 0.5f, 0.25f};
  int hits = 0, misses = 0;
  for (size_t t = 0; t < road.size(); t += 3) {
    btVector3 corners[3] = {road[t], road[t + 1], road[t + 2]};
    for (int ray = 0; ray < 300; ++ray) {
      // A corner, or a point along an edge.
      const int e = ray % 3;
      btVector3 aim = corners[e].lerp(corners[(e + 1) % 3], ray % 2 ? unit(random) : 0.0f);
      for (int k = 0; k < 3; ++k) {
        for (int n = ulps(random); n != 0; n += n > 0 ? -1 : 1) aim[k] = std::nextafter(aim[k], n > 0 ? 1e9f : -1e9f);
      }
      const btVector3 way = btVector3(spread(random), ray % 5 == 0 ? 1.0f : -1.0f, spread(random)).normalized();
      const float reach = 0.5f + 40 * unit(random);
      const btVector3 from = aim - way * (reach * unit(random));
      const btVector3 to = from + way * reach;
      for (btScalar before : befores) {
        ASSERT_TRUE(Agree(from, to, corners, before)) << "triangle " << t / 3 << " ray " << ray << " before " << before;
        btScalar fraction;
        btVector3 normal;
        (RayMeetsTriangle(from, to, corners[0], corners[1], corners[2], before, fraction, normal) ? hits : misses)++;
      }
    }
  }
  EXPECT_GT(hits, 1000);
  EXPECT_GT(misses, 1000);
}

// Points just outside an edge, within twice the distance the test's tolerance reaches there:
// some count, some do not, and both sides must draw that line at the same place.
TEST(RayTriangleTest, TheToleranceOutsideAnEdgeMatchesBullet) {
  std::mt19937 random(5);
  std::vector<btVector3> road = Road(random, 3, btVector3(-3.0f, 0.5f, -3.0f));
  std::uniform_real_distribution<float> unit(0.0f, 1.0f), spread(-0.3f, 0.3f);
  int hits = 0, misses = 0;
  for (size_t t = 0; t < road.size(); t += 3) {
    btVector3 corners[3] = {road[t], road[t + 1], road[t + 2]};
    const btVector3 normal = (corners[1] - corners[0]).cross(corners[2] - corners[0]);
    for (int ray = 0; ray < 600; ++ray) {
      const int e = ray % 3;
      const btVector3 &p = corners[e], &q = corners[(e + 1) % 3], &opposite = corners[(e + 2) % 3];
      btVector3 out = (q - p).cross(normal).normalized();
      if (out.dot(opposite - p) > 0) out = -out;
      // The tolerance lets a point out by about 1e-4 of the triangle's height over this edge.
      const float height = normal.length() / (q - p).length();
      const btVector3 aim = p.lerp(q, unit(random)) + out * (2e-4f * height * unit(random));
      const btVector3 way = btVector3(spread(random), -1, spread(random)).normalized();
      const btVector3 from = aim - way, to = aim + way;
      ASSERT_TRUE(Agree(from, to, corners, 1)) << "triangle " << t / 3 << " ray " << ray;
      btScalar fraction;
      btVector3 n;
      (RayMeetsTriangle(from, to, corners[0], corners[1], corners[2], 1, fraction, n) ? hits : misses)++;
    }
  }
  EXPECT_GT(hits, 500);
  EXPECT_GT(misses, 500);
}

// Degenerate input: a triangle with no area, a ray of no length, rays lying in the plane and
// corners at no finite place give no hit, the same as Bullet.
TEST(RayTriangleTest, DegenerateTrianglesAndRaysMatchBullet) {
  const float inf = std::numeric_limits<float>::infinity(), nan = std::nanf("");
  struct Case {
    btVector3 from, to, a, b, c;
  };
  const Case cases[] = {
      {{0, 1, 0}, {0, -1, 0}, {-1, 0, -1}, {1, 0, 1}, {0, 0, 0}},      // a line, not a triangle
      {{0, 1, 0}, {0, 1, 0}, {-1, 0, -1}, {-1, 0, 1}, {1, 0, 0}},      // a ray of no length
      {{-2, 0, 0}, {2, 0, 0}, {-1, 0, -1}, {-1, 0, 1}, {1, 0, 0}},     // in the plane
      {{0, 1, 0}, {0, -1, 0}, {-1, 0, -1}, {-1, 0, 1}, {inf, 0, 0}},   // a corner at infinity
      {{0, 1, 0}, {0, -1, 0}, {-1, 0, -1}, {-1, 0, 1}, {nan, 0, 0}},   // a corner at no place
      {{0, nan, 0}, {0, -1, 0}, {-1, 0, -1}, {-1, 0, 1}, {1, 0, 0}},   // a ray from no place
      {{0, 1, 0}, {0, 0, 0}, {-1, 0, -1}, {-1, 0, 1}, {1, 0, 0}},      // ends on the plane
      {{0, 0, 0}, {0, -1, 0}, {-1, 0, -1}, {-1, 0, 1}, {1, 0, 0}},     // starts on the plane
  };
  for (const Case& c : cases) {
    btVector3 corners[3] = {c.a, c.b, c.c};
    EXPECT_TRUE(Agree(c.from, c.to, corners, 1));
    btScalar fraction;
    btVector3 normal;
    EXPECT_FALSE(RayMeetsTriangle(c.from, c.to, corners[0], corners[1], corners[2], 1, fraction, normal));
  }
}

// The triangle's front is the side its corners turn anticlockwise about: seen from behind it is
// no hit; from the front it is, with the normal pointing back at the ray.
TEST(RayTriangleTest, OnlyTheFrontIsHit) {
  btScalar fraction = -1;
  btVector3 normal(0, 0, 0);
  const btVector3 a(-1, 0, -1), b(-1, 0, 1), c(1, 0, 0);  // a front facing up
  ASSERT_TRUE(RayMeetsTriangle({0, 1, 0}, {0, -1, 0}, a, b, c, 1, fraction, normal));
  EXPECT_FLOAT_EQ(fraction, 0.5f);
  EXPECT_EQ(normal, btVector3(0, 1, 0));
  EXPECT_FALSE(RayMeetsTriangle({0, -1, 0}, {0, 1, 0}, a, b, c, 1, fraction, normal));
  EXPECT_FALSE(RayMeetsTriangle({0, 1, 0}, {0, -1, 0}, a, b, c, 0.5f, fraction, normal));  // not nearer than that
}

}  // namespace
