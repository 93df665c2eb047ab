#pragma once

#include <memory>
#include <string_view>

#include "engine/render/Mesh.h"

namespace engine {

// Ready-made meshes, centred on the origin, with normals, texture coordinates and front
// faces outwards. Sizes follow what level designers expect of a unit primitive.
class Primitives {
 public:
  // "Cube", "Cylinder", "Sphere", "Plane", "Quad", "Capsule"; nullptr for any other name.
  static std::shared_ptr<Mesh> ByName(std::string_view name);

  // An axis-aligned box: 24 vertices (four per face, so faces shade flat), 12 triangles.
  static std::shared_ptr<Mesh> Box(const Vec3& size = {1, 1, 1});
  // Upright along y, with flat caps.
  static std::shared_ptr<Mesh> Cylinder(float radius = 0.5f, float height = 2.0f, int segments = 24);
  static std::shared_ptr<Mesh> Sphere(float radius = 0.5f, int segments = 24, int rings = 16);
  // Upright along y; `height` is from tip to tip and is at least 2 × radius.
  static std::shared_ptr<Mesh> Capsule(float radius = 0.5f, float height = 2.0f, int segments = 24, int rings = 16);
  // Flat on the ground (facing +y), `size` on a side, split into `divisions` squares a side.
  static std::shared_ptr<Mesh> Plane(float size = 10.0f, int divisions = 10);
  // A unit square in the xy plane facing -z (towards a camera that looks along +z).
  static std::shared_ptr<Mesh> Quad();
};

}  // namespace engine
