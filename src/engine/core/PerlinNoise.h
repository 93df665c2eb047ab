#pragma once

namespace engine {

// Improved gradient noise in two dimensions, mapped to 0..1: the raw value n in -1..1 becomes
// (n + 1) / 2, clamped to [0, 1]. Smooth, stateless and the same on every run: the lattice
// hashes through one fixed permutation, and there is no seed. At whole-number (x, y) the value
// is exactly 0.5. The pattern repeats every 256 units on each axis; a non-finite coordinate
// gives 0.5.
float PerlinNoise(float x, float y);

}  // namespace engine
