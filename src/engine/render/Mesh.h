#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Reflection.h"
#include "engine/core/Bounds.h"

namespace engine {

// Triangles in vertex arrays: positions, and optionally normals, texture coordinates and
// colours (each either empty or one per vertex), with three indices per triangle. Front
// faces wind counter-clockwise about their outward normal in world coordinates.
//
// A mesh may be changed at any time (a dynamic mesh is rewritten every frame); each change
// bumps its version so the renderer uploads it again before its next draw.
class Mesh {
 public:
  std::string name;

  Mesh() = default;
  explicit Mesh(std::string meshName) : name(std::move(meshName)) {}

  // A mesh for level data: a primitive by its name ("Cube", "Cylinder", "Sphere", "Plane",
  // "Quad", "Capsule"), or a model file below assets/ by its path ("models/bus.obj").
  // Meshes are shared, so the same name gives the same mesh. A broken model file logs why and
  // yields nullptr; LoadOrError says why instead.
  static std::shared_ptr<const Mesh> Load(std::string_view name);
  static std::shared_ptr<const Mesh> LoadOrError(std::string_view name, std::string& error);

  const std::vector<Vec3>& vertices() const { return vertices_; }
  const std::vector<Vec3>& normals() const { return normals_; }
  const std::vector<Vec2>& uv() const { return uv_; }
  const std::vector<Color>& colors() const { return colors_; }
  const std::vector<int>& triangles() const { return triangles_; }

  // Each takes its array by copy or by move; a copy into an array of the same length reuses
  // its storage, so a dynamic mesh rewritten every frame allocates nothing.
  void SetVertices(const std::vector<Vec3>& vertices);
  void SetVertices(std::vector<Vec3>&& vertices);
  void SetNormals(const std::vector<Vec3>& normals);
  void SetNormals(std::vector<Vec3>&& normals);
  void SetUVs(const std::vector<Vec2>& uv);
  void SetUVs(std::vector<Vec2>&& uv);
  void SetColors(const std::vector<Color>& colors);
  void SetColors(std::vector<Color>&& colors);
  void SetTriangles(const std::vector<int>& triangles);
  void SetTriangles(std::vector<int>&& triangles);
  // Empties every array (the bounds stay if they were set by hand).
  void Clear();

  // Smooth normals from the triangles, weighted by triangle area.
  void RecalculateNormals();
  void RecalculateBounds();
  const Bounds& bounds() const { return bounds_; }
  // Fixes the bounds (a mesh whose contents move around inside a known box); later vertex
  // changes keep them.
  void SetBounds(const Bounds& bounds);

  // A hint that the mesh changes often, so its buffers are kept for streaming.
  void MarkDynamic() { dynamic_ = true; }
  bool dynamic() const { return dynamic_; }

  // Why this mesh cannot be drawn (optional arrays of the wrong length, an index past the
  // last vertex, a partial triangle), or empty when it can.
  std::string Problem() const;

  size_t vertexCount() const { return vertices_.size(); }
  size_t triangleCount() const { return triangles_.size() / 3; }
  uint64_t version() const { return version_; }

 private:
  void Changed();

  std::vector<Vec3> vertices_;
  std::vector<Vec3> normals_;
  std::vector<Vec2> uv_;
  std::vector<Color> colors_;
  std::vector<int> triangles_;
  Bounds bounds_;
  bool boundsFixed_ = false;
  bool dynamic_ = false;
  uint64_t version_ = 1;
};

// Level data names a mesh (a primitive or a model file) or writes its arrays in place:
//   "mesh": "Cube"
//   "mesh": {"vertices": [[0, 0, 0], [0, 0, 1], [1, 0, 0]], "triangles": [0, 1, 2],
//            "normals": [...], "uv": [...], "colors": [...]}
// Normals left out are computed from the triangles.
template <>
struct FieldCodec<std::shared_ptr<const Mesh>> {
  static constexpr const char* kName = "mesh";
  static void Read(std::shared_ptr<const Mesh>& out, const Json& v, LoadContext& c);
  static Json Write(const std::shared_ptr<const Mesh>& v);
};

}  // namespace engine
