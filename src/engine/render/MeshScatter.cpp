/*
 * Merges many placed copies of a few models into one mesh and draws it in pieces, one child object
 * per occupied grid cell. Build sorts the placements into cells, appends each cell's copies in
 * turn so that its indices form one unbroken run, then gives each piece the shared mesh and its
 * own index range and bounds. It runs on creation and again when the scenery density differs from
 * the one last built; nothing else here triggers it, so edited placements alone do not show.
 */
#include "engine/render/MeshScatter.h"

#include <cmath>
#include <map>
#include <string>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Graphics.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"

namespace engine {

void MeshScatter::Placement::Describe(TypeBuilder<Placement>& type) {
  type.Field("model", &Placement::model);
  type.Field("position", &Placement::position);
  type.Field("yaw", &Placement::yaw);
  type.Field("scale", &Placement::scale);
  type.Field("minDensity", &Placement::minDensity);
}

void MeshScatter::Describe(TypeBuilder<MeshScatter>& type) {
  type.Field("models", &MeshScatter::models);
  type.Field("material", &MeshScatter::material);
  type.Field("placements", &MeshScatter::placements);
  type.Field("cellSize", &MeshScatter::cellSize);
  type.Field("castShadows", &MeshScatter::castShadows);
}

namespace {

struct Merged {
  std::vector<Vec3> vertices, normals;
  std::vector<Vec2> uv;
  std::vector<Color> colors;
  std::vector<int> triangles;
};

// Adds one copy of a model, scaled first, then turned about the y axis, then moved into place.
void Append(Merged& into, const Mesh& model, const MeshScatter::Placement& at) {
  const Quat turn = math::FromEuler({0, at.yaw, 0});
  // The model's indices count from its own first vertex, so they are shifted: with 24 vertices
  // already merged, index 5 becomes 29.
  const int first = static_cast<int>(into.vertices.size());
  const auto& vertices = model.vertices();
  for (size_t k = 0; k < vertices.size(); ++k) {
    into.vertices.push_back(at.position + turn * (vertices[k] * at.scale));
    // Missing normals, texture coordinates and colours get a default, because the merged arrays
    // need one entry per vertex even when models with and without them are mixed.
    into.normals.push_back(k < model.normals().size() ? turn * model.normals()[k] : Vec3(0, 1, 0));
    into.uv.push_back(k < model.uv().size() ? model.uv()[k] : Vec2(0));
    into.colors.push_back(k < model.colors().size() ? model.colors()[k] : Color::White());
  }
  for (const int index : model.triangles()) into.triangles.push_back(first + index);
}

}  // namespace

void MeshScatter::OnCreate() {
  if (Graphics::drawsNothing()) return;  // merged only to be drawn
  Build(Graphics::quality().sceneryDensity);
}

void MeshScatter::OnUpdate() {
  if (Graphics::drawsNothing()) return;
  // An exact comparison is enough, since builtDensity_ holds the very value last passed to Build.
  if (const float density = Graphics::quality().sceneryDensity; density != builtDensity_) Build(density);
}

void MeshScatter::Build(float density) {
  // The old cells stop drawing at once and go at the end of the frame.
  for (const Ref<SceneObject>& old : cells_) {
    // A piece may already be gone, in which case its reference gives null.
    if (SceneObject* piece = old.get()) {
      piece->SetActive(false);
      scene().Destroy(piece);
    }
  }
  cells_.clear();
  // A negative value marks that nothing was built yet; bad model numbers are logged on that build
  // alone, not on each change of density.
  const bool first = builtDensity_ < 0;
  // Stored before the early return below, so a density that shows nothing is not built again every
  // frame.
  builtDensity_ = density;
  shown_ = 0;

  // Sizes of 1 or less, zero and negative ones included, become 1, which keeps the divisions below
  // sound.
  const float cell = cellSize > 1 ? cellSize : 1;
  // Cells in rows along x, row after row along z: neighbours in a row lie end to end in the
  // batch, so a view that sees them together draws them in one call.
  std::map<std::pair<int, int>, std::vector<size_t>> cells;  // (z, x) -> placements
  for (size_t k = 0; k < placements.size(); ++k) {
    const Placement& at = placements[k];
    if (at.model < 0 || static_cast<size_t>(at.model) >= models.size()) {
      if (first) {
        Log::Error("MeshScatter on '" + object().name + "': placement " + std::to_string(k) + " names model " +
                   std::to_string(at.model) + " of " + std::to_string(models.size()));
      }
      continue;
    }
    // A placement shows from its minDensity upwards: one with 0.5 is kept at 0.5 and dropped at
    // 0.4.
    if (at.minDensity > density) continue;
    const Mesh* model = models[static_cast<size_t>(at.model)].get();
    if (!model || !model->Problem().empty()) continue;  // the loader has said why
    // floor rather than a plain cast, which would fold -0.5 and 0.5 into the same cell 0. With
    // cells of 10, a placement at x 25, z -3 gets the key (-1, 2) and the name "Cell 2 -1".
    cells[{static_cast<int>(std::floor(at.position.z / cell)), static_cast<int>(std::floor(at.position.x / cell))}]
        .push_back(k);
    ++shown_;
  }
  if (cells.empty()) return;

  struct Part {
    std::string name;
    int firstIndex = 0, indexCount = 0;
    Bounds bounds;
  };
  Merged merged;
  std::vector<Part> parts;
  // The map's order fixes the order of the index runs, which is what puts neighbours in a row end
  // to end.
  for (const auto& [key, members] : cells) {
    Part part;
    part.name = "Cell " + std::to_string(key.second) + " " + std::to_string(key.first);
    part.firstIndex = static_cast<int>(merged.triangles.size());
    const size_t firstVertex = merged.vertices.size();
    for (const size_t k : members) Append(merged, *models[static_cast<size_t>(placements[k].model)], placements[k]);
    part.indexCount = static_cast<int>(merged.triangles.size()) - part.firstIndex;
    Vec3 lo(0), hi(0);
    for (size_t v = firstVertex; v < merged.vertices.size(); ++v) {
      // The cell's first vertex starts the box, so the zeros above do not stretch it to the
      // origin. The box covers the actual vertices and may reach past the grid square, as a copy
      // is sorted by its position alone.
      lo = v == firstVertex ? merged.vertices[v] : glm::min(lo, merged.vertices[v]);
      hi = v == firstVertex ? merged.vertices[v] : glm::max(hi, merged.vertices[v]);
    }
    part.bounds = Bounds::FromMinMax(lo, hi);
    parts.push_back(std::move(part));
  }
  // One mesh for every copy; each cell draws its own part of it.
  auto mesh = std::make_shared<Mesh>(object().name + " batch");
  mesh->SetVertices(std::move(merged.vertices));
  mesh->SetNormals(std::move(merged.normals));
  mesh->SetUVs(std::move(merged.uv));
  mesh->SetColors(std::move(merged.colors));
  mesh->SetTriangles(std::move(merged.triangles));
  mesh->RecalculateBounds();
  for (const Part& part : parts) {
    SceneObject* piece = scene().CreateObject(part.name, &object());
    piece->layer = object().layer;
    // Each filter shares ownership of the batch, so it lives on until the last piece lets go of
    // it.
    piece->AddComponent<MeshFilter>()->mesh = mesh;
    auto* renderer = piece->AddComponent<MeshRenderer>();
    renderer->materials = {material};
    renderer->castShadows = castShadows;
    renderer->SetIndexRange(part.firstIndex, part.indexCount, part.bounds);
    // Remembered so that the next Build can remove it.
    cells_.emplace_back(piece);
  }
}

}  // namespace engine
