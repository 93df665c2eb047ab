/*
 * Lays tyre marks into a ring of sections and keeps one mesh showing them. AddSkidMark fills the
 * section at markIndex, UpdateSkidmarksMesh writes the quad joining it to the previous one into
 * the vertex buffers, and markIndex then moves on. Those buffers are only marked as changed;
 * OnLateUpdate uploads them once per frame, with the oldest sections faded. Section i owns
 * vertices 4i to 4i+3 and indices 6i to 6i+5, so nothing is moved when the ring wraps.
 */
#include "effects/Skidmark.h"

#include <algorithm>

#include "engine/core/Bounds.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Graphics.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"

namespace {

constexpr size_t kVertices = Skidmark::MAX_MARKS * 4;
constexpr size_t kIndices = Skidmark::MAX_MARKS * 6;

}  // namespace

// Reuses a mesh filter and renderer already on the object and adds whichever is missing. Filling
// `skidmarks` is also what lets AddSkidMark start accepting sections.
void Skidmark::OnStart() {
  skidmarks.assign(MAX_MARKS, MarkSection{});
  engine::MeshFilter* filter = GetComponent<engine::MeshFilter>();
  if (!filter) filter = object().AddComponent<engine::MeshFilter>();
  engine::MeshRenderer* renderer = GetComponent<engine::MeshRenderer>();
  if (!renderer) renderer = object().AddComponent<engine::MeshRenderer>();
  mf = filter;
  mr = renderer;
  marksMesh = std::make_shared<engine::Mesh>("Skidmarks");
  marksMesh->MarkDynamic();
  filter->mesh = marksMesh;
  AllocateBuffers();
  renderer->castShadows = false;
  renderer->receiveShadows = false;
  renderer->materials.clear();
  if (skidmarksMaterial) renderer->materials.push_back(skidmarksMaterial);
}

// Unused slots have all their indices at 0, which gives triangles without area, so the full-size
// buffers can be uploaded before the ring is filled.
void Skidmark::AllocateBuffers() {
  vertices.assign(kVertices, engine::Vec3(0));
  normals.assign(kVertices, engine::Vec3(0));
  tangents.assign(kVertices, engine::Vec4(0));
  colors.assign(kVertices, engine::Color::Clear());
  uvs.assign(kVertices, engine::Vec2(0));
  triangles.assign(kIndices, 0);
  fadedColors_.assign(kVertices, engine::Color::Clear());
}

int Skidmark::AddSkidMark(const engine::Vec3& pos, const engine::Vec3& normal, float intensity, int lastIndex) {
  if (skidmarks.empty()) return -1;  // not started yet
  if (intensity > 1) intensity = 1;
  if (intensity < 0) return -1;
  // An index beyond the ring cannot name a section, so the wheel starts a new strip.
  if (lastIndex >= MAX_MARKS) lastIndex = -1;
  // A section closer than MIN_DISTANCE to the wheel's last one adds nothing yet.
  if (lastIndex > 0 && glm::dot(pos - skidmarks[static_cast<size_t>(lastIndex)].Pos,
                                pos - skidmarks[static_cast<size_t>(lastIndex)].Pos) < MIN_SQR_DISTANCE) {
    // The wheel keeps its old index, so small steps add up: at 0.8 from the last section nothing
    // is laid, at 1.2 a new one is.
    return lastIndex;
  }

  MarkSection& current = skidmarks[static_cast<size_t>(markIndex)];
  current.Pos = pos + normal * GROUND_OFFSET;
  current.Normal = normal;
  // Packed into a byte: 0.5 becomes 127 and is read back as about 0.498.
  current.Intensity = static_cast<std::uint8_t>(intensity * 255);
  current.LastIndex = lastIndex;

  if (lastIndex != -1) {
    MarkSection& previous = skidmarks[static_cast<size_t>(lastIndex)];
    const engine::Vec3 along = current.Pos - previous.Pos;
    // Points sideways along the ground. Moving along (0, 0, 2) with normal (0, 1, 0) gives (-2, 0,
    // 0), so the edges lie 0.175 to either side in x.
    const engine::Vec3 cross = glm::cross(along, normal);
    const float length = glm::length(cross);
    // Movement straight along the normal has no sideways direction; zero avoids a division by zero
    // and gives the quad no width.
    const engine::Vec3 across = length > 0 ? cross / length : engine::Vec3(0);
    current.Posl = current.Pos + across * MARK_WIDTH * 0.5f;
    current.Posr = current.Pos - across * MARK_WIDTH * 0.5f;
    current.Tangent = engine::Vec4(across, 1);
    // A strip's first quad has no length: the visible mark starts at its second section.
    if (previous.LastIndex == -1) {
      previous.Tangent = current.Tangent;
      previous.Posl = current.Pos + across * MARK_WIDTH * 0.5f;
      previous.Posr = current.Pos - across * MARK_WIDTH * 0.5f;
    }
  }

  // Reads markIndex to find the new section, so it has to run before the index advances.
  UpdateSkidmarksMesh();
  const int added = markIndex;
  markIndex = (markIndex + 1) % MAX_MARKS;
  return added;
}

void Skidmark::UpdateSkidmarksMesh() {
  const MarkSection& current = skidmarks[static_cast<size_t>(markIndex)];
  // The first section of a strip has no predecessor to join, and -1 must not be used as an index.
  if (current.LastIndex == -1) return;
  const MarkSection& previous = skidmarks[static_cast<size_t>(current.LastIndex)];
  const size_t v = static_cast<size_t>(markIndex) * 4;
  // The quad takes its own copy of the previous section's edge, so it keeps its shape after that
  // section has been reused.
  vertices[v + 0] = previous.Posl;
  vertices[v + 1] = previous.Posr;
  vertices[v + 2] = current.Posl;
  vertices[v + 3] = current.Posr;
  normals[v + 0] = normals[v + 1] = previous.Normal;
  normals[v + 2] = normals[v + 3] = current.Normal;
  tangents[v + 0] = tangents[v + 1] = previous.Tangent;
  tangents[v + 2] = tangents[v + 3] = current.Tangent;
  const engine::Color before{0, 0, 0, previous.Intensity / 255.0f};
  const engine::Color now{0, 0, 0, current.Intensity / 255.0f};
  // Each end carries its own section's intensity, so the opacity blends along the quad.
  colors[v + 0] = colors[v + 1] = before;
  colors[v + 2] = colors[v + 3] = now;
  uvs[v + 0] = {0, 0};
  uvs[v + 1] = {1, 0};
  uvs[v + 2] = {0, 1};
  uvs[v + 3] = {1, 1};
  const size_t t = static_cast<size_t>(markIndex) * 6;
  const int first = markIndex * 4;
  // Two triangles sharing the diagonal from corner 1 to corner 2. Section 3 gives 12, 14, 13 and
  // 14, 15, 13.
  triangles[t + 0] = first;
  triangles[t + 1] = first + 2;
  triangles[t + 2] = first + 1;
  triangles[t + 3] = first + 2;
  triangles[t + 4] = first + 3;
  triangles[t + 5] = first + 1;
  updated = true;
}

void Skidmark::OnLateUpdate() {
  // While nothing is drawn `updated` stays set, so the marks laid meanwhile are uploaded once
  // drawing resumes.
  if (!updated || !marksMesh || engine::Graphics::drawsNothing()) return;
  updated = false;
  // However many sections went in this frame, the mesh takes them in one upload.
  marksMesh->SetVertices(vertices);
  marksMesh->SetNormals(normals);
  marksMesh->SetTriangles(triangles);
  FadeOldestMarks();
  marksMesh->SetColors(fadedColors_);
  marksMesh->SetUVs(uvs);
  if (!haveSetBounds) {
    // One large fixed box, set once, saves working out the bounds again as marks are added.
    marksMesh->SetBounds({engine::Vec3(0), engine::Vec3(5000)});
    haveSetBounds = true;
  }
  if (mf) mf->mesh = marksMesh;
}

float Skidmark::Opacity(int section) const {
  if (section < 0 || section >= MAX_MARKS || colors.empty()) return 0;
  // 0 is the section reused next, MAX_MARKS - 1 the newest.
  const int age = (section - markIndex + MAX_MARKS) % MAX_MARKS;
  // Section ages below 256 are worn: age 64 leaves a quarter of the opacity, age 256 or more all
  // of it.
  const float wear = std::min(1.0f, static_cast<float>(age) / FADE_MARKS);
  // Vertex 2 belongs to the section itself, while 0 and 1 carry its predecessor's intensity.
  return colors[static_cast<size_t>(section) * 4 + 2].a * wear;
}

void Skidmark::FadeOldestMarks() {
  // Starts from the unworn colours each time; multiplying in place would apply the wear again at
  // every upload.
  fadedColors_ = colors;
  for (int age = 0; age < FADE_MARKS; ++age) {
    const int section = (markIndex + age) % MAX_MARKS;
    // The section reused next has age 0 and is fully transparent, so overwriting it makes no
    // visible jump.
    const float wear = static_cast<float>(age) / FADE_MARKS;
    for (size_t k = 0; k < 4; ++k) fadedColors_[static_cast<size_t>(section) * 4 + k].a *= wear;
  }
}

// Empties the picture but leaves the sections and markIndex alone, so the ring carries on from
// where it was. With `updated` cleared, the mesh stays empty until another quad is written.
void Skidmark::ClearSkidmarks() {
  if (marksMesh) marksMesh->Clear();
  AllocateBuffers();
  updated = false;
}

void Skidmark::Describe(engine::TypeBuilder<Skidmark>& type) {
  type.Field("skidmarksMaterial", &Skidmark::skidmarksMaterial);
  type.Field("markIndex", &Skidmark::markIndex);
  type.Field("haveSetBounds", &Skidmark::haveSetBounds);
  type.Method("ClearSkidmarks", &Skidmark::ClearSkidmarks);
}
