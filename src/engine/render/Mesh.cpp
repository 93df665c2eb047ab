/*
 * Finds or loads shared meshes, keeps a mesh's arrays, bounds and version in step, and reads
 * meshes from level data. A load looks in a cache of weak pointers first, then makes the primitive
 * or resolves, reads and parses the model file, and stores the result for the next caller. Array
 * setters replace one array at a time without checking it against the others, so lengths may
 * disagree between calls; Problem is the check to run once the arrays are all in place, as the
 * level data reader does.
 */
#include "engine/render/Mesh.h"

#include <map>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/render/ObjParser.h"
#include "engine/render/Primitives.h"

namespace engine {
namespace {

// Keyed by the resolved file (or the primitive's name); weak, so an unused mesh is freed.
std::map<std::string, std::weak_ptr<const Mesh>, std::less<>>& Cache() {
  // Built on first use, so a load made during static initialisation still finds a constructed map.
  // An entry whose mesh is gone stays until the same key is loaded again and overwrites it.
  static std::map<std::string, std::weak_ptr<const Mesh>, std::less<>> cache;
  return cache;
}

// Cache hits pass through here as well as fresh loads, so the current Resources is handed a mesh
// that was first loaded under another one.
std::shared_ptr<const Mesh> Held(std::shared_ptr<const Mesh> mesh) {
  if (Resources::HasCurrent()) Resources::Current().Hold(mesh);
  return mesh;
}

// The size test comes first because substr would throw once the subtraction wrapped round for a
// text shorter than the suffix.
bool EndsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

}  // namespace

std::shared_ptr<const Mesh> Mesh::Load(std::string_view name) {
  std::string error;
  auto mesh = LoadOrError(name, error);
  if (!mesh) Log::Error(error);
  return mesh;
}

// Each failure sets error and returns nullptr before anything is cached, so the next call tries
// again. Primitives work without a current Resources; model files need one to resolve their path.
std::shared_ptr<const Mesh> Mesh::LoadOrError(std::string_view name, std::string& error) {
  auto& cache = Cache();
  if (!EndsWith(name, ".obj")) {
    // The prefix keeps primitive names apart from file paths in the one map: "Cube" is stored as
    // "primitive:Cube".
    const std::string key = "primitive:" + std::string(name);
    if (auto it = cache.find(key); it != cache.end()) {
      // lock() may give null for an entry whose mesh has been freed; the code then falls through
      // and makes it anew.
      if (auto mesh = it->second.lock()) return Held(std::move(mesh));
    }
    std::shared_ptr<const Mesh> mesh = Primitives::ByName(name);
    if (!mesh) {
      error = "no mesh named '" + std::string(name) + "' (a primitive: Cube, Cylinder, Sphere, Plane, Quad, "
              "Capsule; or a model file ending in .obj)";
      return nullptr;
    }
    cache[key] = mesh;
    return Held(std::move(mesh));
  }
  if (!Resources::HasCurrent()) {
    error = std::string(name) + ": no assets folder";
    return nullptr;
  }
  const auto file = Resources::Current().Resolve(name);
  if (!file) {
    error = std::string(name) + ": not a path inside the assets folder";
    return nullptr;
  }
  // The resolved path is the key, so different spellings that resolve to one path share a mesh.
  const std::string key = file->string();
  if (auto it = cache.find(key); it != cache.end()) {
    if (auto mesh = it->second.lock()) return Held(std::move(mesh));
  }
  const auto text = ReadFile(*file);
  if (!text) {
    error = std::string(name) + ": cannot read the file";
    return nullptr;
  }
  ObjParser::Result parsed = ObjParser::Parse(*text, std::string(name));
  if (!parsed.mesh) {
    error = std::string(name) + ": " + parsed.error;
    return nullptr;
  }
  std::shared_ptr<const Mesh> mesh = std::move(parsed.mesh);
  cache[key] = mesh;
  return Held(std::move(mesh));
}

void Mesh::SetVertices(const std::vector<Vec3>& vertices) {
  vertices_ = vertices;
  // Bounds follow the vertices until SetBounds is called; nothing clears that flag again, not even
  // Clear.
  if (!boundsFixed_) RecalculateBounds();
  Changed();
}

void Mesh::SetVertices(std::vector<Vec3>&& vertices) {
  vertices_ = std::move(vertices);
  if (!boundsFixed_) RecalculateBounds();
  Changed();
}

void Mesh::SetNormals(const std::vector<Vec3>& normals) {
  normals_ = normals;
  Changed();
}

void Mesh::SetNormals(std::vector<Vec3>&& normals) {
  normals_ = std::move(normals);
  Changed();
}

void Mesh::SetUVs(const std::vector<Vec2>& uv) {
  uv_ = uv;
  Changed();
}

void Mesh::SetUVs(std::vector<Vec2>&& uv) {
  uv_ = std::move(uv);
  Changed();
}

void Mesh::SetColors(const std::vector<Color>& colors) {
  colors_ = colors;
  Changed();
}

void Mesh::SetColors(std::vector<Color>&& colors) {
  colors_ = std::move(colors);
  Changed();
}

void Mesh::SetTriangles(const std::vector<int>& triangles) {
  triangles_ = triangles;
  Changed();
}

void Mesh::SetTriangles(std::vector<int>&& triangles) {
  triangles_ = std::move(triangles);
  Changed();
}

void Mesh::Clear() {
  vertices_.clear();
  normals_.clear();
  uv_.clear();
  colors_.clear();
  triangles_.clear();
  if (!boundsFixed_) bounds_ = {};
  Changed();
}

// Sums the face normals at each vertex, then scales the sums to length one. Vertices are shared by
// index, so an edge stays hard only where its corners are separate vertices.
void Mesh::RecalculateNormals() {
  std::vector<Vec3> normals(vertices_.size(), Vec3(0));
  // The indices are used unchecked below, so the loop runs only when Problem finds nothing.
  // Otherwise the sums stay zero and each normal becomes math::kUp.
  if (Problem().empty()) {
    for (size_t t = 0; t + 2 < triangles_.size(); t += 3) {
      const int a = triangles_[t], b = triangles_[t + 1], c = triangles_[t + 2];
      // Left unnormalised on purpose: its length is twice the triangle's area, which gives the
      // weighting. For (0,0,0), (0,0,1), (1,0,0) it is (0,1,0), length 1 for an area of 0.5.
      const Vec3 face = glm::cross(vertices_[b] - vertices_[a], vertices_[c] - vertices_[a]);
      normals[a] += face;
      normals[b] += face;
      normals[c] += face;
    }
  }
  for (Vec3& n : normals) {
    const float length = glm::length(n);
    // A vertex in no triangle, or one whose faces cancel out, has no direction to normalise; the
    // threshold avoids dividing by about zero.
    n = length > 1e-12f ? n / length : math::kUp;
  }
  SetNormals(std::move(normals));
}

// Overwrites bounds set by hand too, since the fixed flag is tested by the callers and not here.
// An empty mesh gets default bounds.
void Mesh::RecalculateBounds() {
  if (vertices_.empty()) {
    bounds_ = {};
    return;
  }
  // Starting from a real vertex rather than zero keeps the origin out of the box when the mesh
  // lies away from it.
  Vec3 lo = vertices_.front(), hi = vertices_.front();
  for (const Vec3& v : vertices_) {
    lo = glm::min(lo, v);
    hi = glm::max(hi, v);
  }
  bounds_ = Bounds::FromMinMax(lo, hi);
}

void Mesh::SetBounds(const Bounds& bounds) {
  bounds_ = bounds;
  boundsFixed_ = true;
}

// Reports the first problem found. The lengths are compared before the walk over the indices,
// which costs time in proportion to the triangle count.
std::string Mesh::Problem() const {
  const size_t n = vertices_.size();
  if (!normals_.empty() && normals_.size() != n) return "normals: " + std::to_string(normals_.size()) + " for " + std::to_string(n) + " vertices";
  if (!uv_.empty() && uv_.size() != n) return "uv: " + std::to_string(uv_.size()) + " for " + std::to_string(n) + " vertices";
  if (!colors_.empty() && colors_.size() != n) return "colors: " + std::to_string(colors_.size()) + " for " + std::to_string(n) + " vertices";
  if (triangles_.size() % 3 != 0) return "triangles: " + std::to_string(triangles_.size()) + " indices is not whole triangles";
  for (size_t k = 0; k < triangles_.size(); ++k) {
    // The sign is tested before the cast, as a negative index would turn into a huge unsigned
    // number. With 3 vertices, 0 to 2 pass and 3 is reported.
    if (triangles_[k] < 0 || static_cast<size_t>(triangles_[k]) >= n) {
      return "triangles[" + std::to_string(k) + "]: index " + std::to_string(triangles_[k]) + " is not one of the " +
             std::to_string(n) + " vertices";
    }
  }
  return {};
}

// The arrays' setters and Clear end here. Changing the bounds alone does not, as they are not
// among the arrays.
void Mesh::Changed() { ++version_; }

void FieldCodec<std::shared_ptr<const Mesh>>::Read(std::shared_ptr<const Mesh>& out, const Json& v, LoadContext& c) {
  // Null and the empty string both mean no mesh and are not errors.
  if (v.is_null() || (v.is_string() && v.get<std::string>().empty())) {
    out = nullptr;
    return;
  }
  if (v.is_string()) {
    std::string error;
    out = Mesh::LoadOrError(v.get<std::string>(), error);
    if (!out) c.Fail(error);
    return;
  }
  if (!v.is_object()) detail::WrongType(c, "a mesh name or mesh arrays", v);
  auto mesh = std::make_shared<Mesh>(c.objectPath.empty() ? "Mesh" : c.objectPath);
  std::vector<Vec3> vertices, normals;
  std::vector<Vec2> uv;
  std::vector<Color> colors;
  std::vector<int> triangles;
  const std::string outer = c.field;
  for (const auto& [key, value] : v.items()) {
    // While a key is read the field name is extended, for example from "mesh" to "mesh.uv", and it
    // is put back after the loop.
    c.field = outer + "." + key;
    if (key == "vertices") FieldCodec<std::vector<Vec3>>::Read(vertices, value, c);
    else if (key == "normals") FieldCodec<std::vector<Vec3>>::Read(normals, value, c);
    else if (key == "uv") FieldCodec<std::vector<Vec2>>::Read(uv, value, c);
    else if (key == "colors") FieldCodec<std::vector<Color>>::Read(colors, value, c);
    else if (key == "triangles") FieldCodec<std::vector<int>>::Read(triangles, value, c);
    else c.Fail("unknown key of a mesh (vertices, normals, uv, colors, triangles)");
  }
  c.field = outer;
  // Must be noted before the normals are moved into the mesh.
  const bool computeNormals = normals.empty();
  mesh->SetVertices(std::move(vertices));
  mesh->SetNormals(std::move(normals));
  mesh->SetUVs(std::move(uv));
  mesh->SetColors(std::move(colors));
  mesh->SetTriangles(std::move(triangles));
  // Checked before normals are computed, so that bad indices are reported rather than hidden
  // behind upward normals.
  if (const std::string problem = mesh->Problem(); !problem.empty()) c.Fail("mesh " + problem);
  if (computeNormals) mesh->RecalculateNormals();
  out = std::move(mesh);
}

// Read takes the null written here back as no mesh.
Json FieldCodec<std::shared_ptr<const Mesh>>::Write(const std::shared_ptr<const Mesh>& v) {
  return v ? Json(v->name) : Json(nullptr);
}

}  // namespace engine
