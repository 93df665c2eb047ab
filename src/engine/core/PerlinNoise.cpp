#include "engine/core/PerlinNoise.h"

#include <cmath>

namespace engine {
namespace {

// The reference permutation of improved noise.
constexpr unsigned char kPermutation[256] = {
    151, 160, 137, 91, 90, 15, 131, 13, 201, 95, 96, 53, 194, 233, 7, 225,
    140, 36, 103, 30, 69, 142, 8, 99, 37, 240, 21, 10, 23, 190, 6, 148,
    247, 120, 234, 75, 0, 26, 197, 62, 94, 252, 219, 203, 117, 35, 11, 32,
    57, 177, 33, 88, 237, 149, 56, 87, 174, 20, 125, 136, 171, 168, 68, 175,
    74, 165, 71, 134, 139, 48, 27, 166, 77, 146, 158, 231, 83, 111, 229, 122,
    60, 211, 133, 230, 220, 105, 92, 41, 55, 46, 245, 40, 244, 102, 143, 54,
    65, 25, 63, 161, 1, 216, 80, 73, 209, 76, 132, 187, 208, 89, 18, 169,
    200, 196, 135, 130, 116, 188, 159, 86, 164, 100, 109, 198, 173, 186, 3, 64,
    52, 217, 226, 250, 124, 123, 5, 202, 38, 147, 118, 126, 255, 82, 85, 212,
    207, 206, 59, 227, 47, 16, 58, 17, 182, 189, 28, 42, 223, 183, 170, 213,
    119, 248, 152, 2, 44, 154, 163, 70, 221, 153, 101, 155, 167, 43, 172, 9,
    129, 22, 39, 253, 19, 98, 108, 110, 79, 113, 224, 232, 178, 185, 112, 104,
    218, 246, 97, 228, 251, 34, 242, 193, 238, 210, 144, 12, 191, 179, 162, 241,
    81, 51, 145, 235, 249, 14, 239, 107, 49, 192, 214, 31, 181, 199, 106, 157,
    184, 84, 204, 176, 115, 121, 50, 45, 127, 4, 150, 254, 138, 236, 205, 93,
    222, 114, 67, 29, 24, 72, 243, 141, 128, 195, 78, 66, 215, 61, 156, 180,
};

// The permutation written twice, so a corner's hash can index past 255 without wrapping.
struct Table {
  unsigned char values[512];
  constexpr Table() : values{} {
    for (int i = 0; i < 512; ++i) values[i] = kPermutation[i & 255];
  }
};
constexpr Table kHash;

float Fade(float t) { return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f); }

float Lerp(float t, float a, float b) { return a + t * (b - a); }

// The twelve cube-edge gradients of improved noise (and its four repeats) in the z = 0 plane.
float Gradient(int hash, float x, float y) {
  const int h = hash & 15;
  const float u = h < 8 ? x : y;
  const float v = h < 4 ? y : (h == 12 || h == 14 ? x : 0.0f);
  return ((h & 1) ? -u : u) + ((h & 2) ? -v : v);
}

// The lattice cell of a coordinate, wrapped to the table. Past the int range the cast would
// be undefined, so those go through fmod first, which is exact and gives the same cell.
int Cell(float floored) {
  if (std::fabs(floored) < 1073741824.0f) return static_cast<int>(floored) & 255;
  return static_cast<int>(std::fmod(floored, 256.0f)) & 255;
}

}  // namespace

float PerlinNoise(float x, float y) {
  if (!std::isfinite(x) || !std::isfinite(y)) return 0.5f;

  const float floorX = std::floor(x);
  const float floorY = std::floor(y);
  const int cellX = Cell(floorX);
  const int cellY = Cell(floorY);
  const float fx = x - floorX;
  const float fy = y - floorY;
  const float u = Fade(fx);
  const float v = Fade(fy);

  const unsigned char* p = kHash.values;
  const int a = p[cellX] + cellY;
  const int b = p[cellX + 1] + cellY;
  const float bottom = Lerp(u, Gradient(p[a], fx, fy), Gradient(p[b], fx - 1.0f, fy));
  const float top = Lerp(u, Gradient(p[a + 1], fx, fy - 1.0f), Gradient(p[b + 1], fx - 1.0f, fy - 1.0f));
  const float n = Lerp(v, bottom, top);

  const float mapped = (n + 1.0f) * 0.5f;
  if (mapped < 0.0f) return 0.0f;
  if (mapped > 1.0f) return 1.0f;
  return mapped;
}

}  // namespace engine
