/*
 * Builds the unit shapes by feeding vertices and faces to a MeshBuilder and finishing it into a
 * named mesh. The round shapes share LatheRows, which sweeps a profile about the y axis: each
 * shape supplies a function from row number to RowSpec, and the helper places the rings and joins
 * them. Flat parts add their own vertices with one constant normal, so edges stay sharp. Each face
 * is passed along with the direction it should look.
 */
#include "engine/render/Primitives.h"

#include "engine/render/MeshBuilder.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

using Builder = MeshBuilder;

// Rows of rings from top to bottom, joined by quads; `ring(j)` gives row j's centre offset,
// radius scale and normal's vertical part. Shared by the sphere and the capsule.
template <class RowShape>
void LatheRows(Builder& b, int segments, int rows, RowShape row) {
  // The builder may already hold vertices, so the indices below are offset by this count.
  const int first = static_cast<int>(b.vertices.size());
  for (int j = 0; j <= rows; ++j) {
    // The fields are unpacked by position and are all floats, so reordering RowSpec without this
    // line would still compile and mix them up.
    const auto [offsetY, ringRadius, normalY, normalScale, v] = row(j);
    // The last vertex repeats the position of the first, but with u = 1 instead of 0. Without it
    // the final quad would run the texture backwards across the whole width. 24 segments therefore
    // give 25 vertices a row.
    for (int i = 0; i <= segments; ++i) {
      const float angle = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(segments);
      const Vec3 normal(std::cos(angle) * normalScale, normalY, std::sin(angle) * normalScale);
      const Vec3 position(std::cos(angle) * ringRadius, offsetY, std::sin(angle) * ringRadius);
      b.Add(position, glm::normalize(normal), {static_cast<float>(i) / static_cast<float>(segments), v});
    }
  }
  const int stride = segments + 1;
  for (int j = 0; j < rows; ++j) {
    for (int i = 0; i < segments; ++i) {
      const int a = first + j * stride + i;
      const int c = first + (j + 1) * stride + i;
      // The sum of the corner normals points out of the surface at this quad; only its direction
      // matters, so it is not normalized.
      const Vec3 outward = b.normals[a] + b.normals[a + 1] + b.normals[c] + b.normals[c + 1];
      b.Quad(a, a + 1, c + 1, c, outward);
    }
  }
}

struct RowSpec {
  float offsetY, ringRadius, normalY, normalScale, v;
};

}  // namespace

// The match is exact and case-sensitive; each known name gives a new mesh of default size.
std::shared_ptr<Mesh> Primitives::ByName(std::string_view name) {
  if (name == "Cube") return Box();
  if (name == "Cylinder") return Cylinder();
  if (name == "Sphere") return Sphere();
  if (name == "Capsule") return Capsule();
  if (name == "Plane") return Plane();
  if (name == "Quad") return Quad();
  return nullptr;
}

std::shared_ptr<Mesh> Primitives::Box(const Vec3& size) {
  Builder b;
  const Vec3 half = size * 0.5f;
  const Vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (const Vec3& n : normals) {
    // v runs up the sides and away from the viewer on top and bottom; cross(u, v) = n.
    const Vec3 v = std::abs(n.y) > 0.5f ? Vec3(0, 0, -n.y) : Vec3(0, 1, 0);
    // For n = (0, 0, 1), v is (0, 1, 0) and u comes out as (1, 0, 0).
    const Vec3 u = glm::cross(v, n);
    const Vec3 c = n * half;
    // Multiplying by component picks the right half extent for each axis. A size of (2, 4, 6) on
    // the +x face gives c = (1, 0, 0), hu = (0, 0, -3) and hv = (0, 2, 0).
    const Vec3 hu = u * half, hv = v * half;
    const int i0 = b.Add(c - hu - hv, n, {0, 0});
    const int i1 = b.Add(c + hu - hv, n, {1, 0});
    const int i2 = b.Add(c + hu + hv, n, {1, 1});
    const int i3 = b.Add(c - hu + hv, n, {0, 1});
    b.Quad(i0, i1, i2, i3, n);
  }
  return b.Finish("Cube");
}

std::shared_ptr<Mesh> Primitives::Cylinder(float radius, float height, int segments) {
  segments = std::max(segments, 3);
  Builder b;
  const float h = height * 0.5f;
  LatheRows(b, segments, 1, [&](int j) { return RowSpec{j == 0 ? h : -h, radius, 0, 1, j == 0 ? 1.0f : 0.0f}; });
  // The caps can't reuse the side's rings, whose normals point sideways.
  for (const float side : {1.0f, -1.0f}) {
    const Vec3 n(0, side, 0);
    const int centre = b.Add({0, side * h, 0}, n, {0.5f, 0.5f});
    const int ring = static_cast<int>(b.vertices.size());
    for (int i = 0; i < segments; ++i) {
      const float angle = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(segments);
      const float c = std::cos(angle), s = std::sin(angle);
      b.Add({c * radius, side * h, s * radius}, n, {0.5f + 0.5f * c, 0.5f + 0.5f * s});
    }
    // The remainder closes the fan: with 24 segments the last triangle joins ring vertices 23 and
    // 0. No repeated vertex is needed here, as the texture coordinates follow the position in the
    // circle.
    for (int i = 0; i < segments; ++i) b.Triangle(centre, ring + i, ring + (i + 1) % segments, n);
  }
  return b.Finish("Cylinder");
}

std::shared_ptr<Mesh> Primitives::Sphere(float radius, int segments, int rings) {
  segments = std::max(segments, 3);
  // With a single ring both rows would be poles of zero radius, leaving no surface.
  rings = std::max(rings, 2);
  Builder b;
  LatheRows(b, segments, rings, [&](int j) {
    // Runs from +90 degrees at row 0 to -90 at the last row; with 16 rings, row 4 is at 45 and row
    // 8 on the equator.
    const float latitude = kPi * 0.5f - kPi * static_cast<float>(j) / static_cast<float>(rings);
    return RowSpec{std::sin(latitude) * radius, std::cos(latitude) * radius, std::sin(latitude), std::cos(latitude),
                   1.0f - static_cast<float>(j) / static_cast<float>(rings)};
  });
  return b.Finish("Sphere");
}

std::shared_ptr<Mesh> Primitives::Capsule(float radius, float height, int segments, int rings) {
  segments = std::max(segments, 3);
  const int half = std::max(rings / 2, 1);
  // Half the length of the straight side: radius 0.5 and height 2 give 0.5. A height below the
  // diameter gives 0, and the shape becomes a sphere.
  const float straight = std::max(height - 2.0f * radius, 0.0f) * 0.5f;
  const float total = straight * 2.0f + 2.0f * radius;
  Builder b;
  // Rows 0..half are the top cap down to its equator; rows half+1..2*half+1 the bottom cap
  // from its equator down, so the quads between the two equators form the straight side.
  LatheRows(b, segments, 2 * half + 1, [&](int j) {
    const bool top = j <= half;
    // Stepping back by one repeats the equator for the bottom cap. With 16 rings, rows 8 and 9
    // both get k = 8 and latitude 0, differing only in the sign of the straight offset.
    const int k = top ? j : j - 1;
    const float latitude = kPi * 0.5f - kPi * static_cast<float>(k) / static_cast<float>(2 * half);
    const float y = std::sin(latitude) * radius + (top ? straight : -straight);
    // v follows height rather than row number, so the texture isn't squeezed along the side: with
    // the defaults the upper equator, at y = 0.5, gets 0.75.
    return RowSpec{y, std::cos(latitude) * radius, std::sin(latitude), std::cos(latitude), (y + total * 0.5f) / total};
  });
  return b.Finish("Capsule");
}

std::shared_ptr<Mesh> Primitives::Plane(float size, int divisions) {
  divisions = std::max(divisions, 1);
  Builder b;
  const Vec3 up(0, 1, 0);
  for (int j = 0; j <= divisions; ++j) {
    for (int i = 0; i <= divisions; ++i) {
      const float u = static_cast<float>(i) / static_cast<float>(divisions);
      const float v = static_cast<float>(j) / static_cast<float>(divisions);
      b.Add({(u - 0.5f) * size, 0, (v - 0.5f) * size}, up, {u, v});
    }
  }
  const int stride = divisions + 1;
  for (int j = 0; j < divisions; ++j) {
    for (int i = 0; i < divisions; ++i) {
      // No offset is needed, since the grid is the first thing in this builder.
      const int a = j * stride + i;
      b.Quad(a, a + 1, a + stride + 1, a + stride, up);
    }
  }
  return b.Finish("Plane");
}

std::shared_ptr<Mesh> Primitives::Quad() {
  Builder b;
  const Vec3 n(0, 0, -1);
  const int i0 = b.Add({-0.5f, -0.5f, 0}, n, {0, 0});
  const int i1 = b.Add({0.5f, -0.5f, 0}, n, {1, 0});
  const int i2 = b.Add({0.5f, 0.5f, 0}, n, {1, 1});
  const int i3 = b.Add({-0.5f, 0.5f, 0}, n, {0, 1});
  b.Quad(i0, i1, i2, i3, n);
  return b.Finish("Quad");
}

}  // namespace engine
