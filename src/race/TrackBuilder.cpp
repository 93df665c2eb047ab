/*
 * Turns a closed centre line into track meshes and hangs each under this object as a child that is
 * drawn, solid or both. OnCreate does it all once: Resampled cuts the line into short steps,
 * Frames gives each step a position, right-hand direction, lap distance and curvature, and the
 * mesh methods sweep cross-sections along those frames before AddPiece makes the objects. The last
 * frame repeats the first position at full lap distance, so joining neighbours closes the loop
 * without a special case.
 */
#include "race/TrackBuilder.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicMaterial.h"
#include "engine/render/Material.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"

using engine::Vec2;
using engine::Vec3;

namespace {

constexpr Vec3 kUp{0, 1, 0};
// Heights above the centre line, so paint never fights with the asphalt under it.
constexpr float kRoadLift = 0.02f;
// The order counts too: verge 0.01, road 0.02, marking 0.035, kerb 0.05. The verge reaches under
// the road's edge and the kerb, so it has to stay lowest.
constexpr float kKerbLift = 0.05f;
constexpr float kMarkingLift = 0.035f;
constexpr float kVergeLift = 0.01f;
constexpr float kVergeTile = 4.0f;  // metres of ground one copy of the verge's texture covers
constexpr float kBarrierFoot = 0.8f;  // worn ground on the road side of a barrier

// Drops the height and scales to length 1, so slopes do not tilt the directions built from it.
// Points with no horizontal distance between them fall back to +z instead of dividing by zero.
Vec3 Horizontal(Vec3 v) {
  v.y = 0;
  const float length = glm::length(v);
  return length > 1e-6f ? v / length : Vec3(0, 0, 1);
}

}  // namespace

void TrackBuilder::Describe(engine::TypeBuilder<TrackBuilder>& type) {
  type.Field("centreLine", &TrackBuilder::centreLine);
  type.Field("roadWidth", &TrackBuilder::roadWidth);
  type.Field("kerbWidth", &TrackBuilder::kerbWidth);
  type.Field("kerbLength", &TrackBuilder::kerbLength);
  type.Field("kerbMinimumCurvature", &TrackBuilder::kerbMinimumCurvature);
  type.Field("barrierGap", &TrackBuilder::barrierGap);
  type.Field("barrierHeight", &TrackBuilder::barrierHeight);
  type.Field("barrierThickness", &TrackBuilder::barrierThickness);
  type.Field("barrierWallHeight", &TrackBuilder::barrierWallHeight);
  type.Field("barrierWallDepth", &TrackBuilder::barrierWallDepth);
  type.Field("vergeWidth", &TrackBuilder::vergeWidth);
  type.Field("vergeBeyondBarrier", &TrackBuilder::vergeBeyondBarrier);
  type.Field("markingWidth", &TrackBuilder::markingWidth);
  type.Field("markingLength", &TrackBuilder::markingLength);
  type.Field("markingGap", &TrackBuilder::markingGap);
  type.Field("roadMaterial", &TrackBuilder::roadMaterial);
  type.Field("kerbMaterial", &TrackBuilder::kerbMaterial);
  type.Field("kerbAlternateMaterial", &TrackBuilder::kerbAlternateMaterial);
  type.Field("markingMaterial", &TrackBuilder::markingMaterial);
  type.Field("barrierMaterial", &TrackBuilder::barrierMaterial);
  type.Field("vergeMaterial", &TrackBuilder::vergeMaterial);
  type.Field("roadSurface", &TrackBuilder::roadSurface);
  type.Field("barrierSurface", &TrackBuilder::barrierSurface);
}

// Cuts each edge into equal steps no longer than `spacing`: 2.5 m at 1 m gives ceil(2.5) = 3 steps
// of about 0.83 m. The original points are kept, so corners are not cut. Fewer than three points,
// or a spacing of zero or less, give an empty list.
std::vector<Vec3> TrackBuilder::Resampled(float spacing) const {
  std::vector<Vec3> out;
  const size_t n = centreLine.size();
  if (n < 3 || spacing <= 0) return out;
  for (size_t k = 0; k < n; ++k) {
    const Vec3 a = centreLine[k];
    const Vec3 b = centreLine[(k + 1) % n];
    const int steps = std::max(1, static_cast<int>(std::ceil(glm::distance(a, b) / spacing)));
    for (int s = 0; s < steps; ++s) out.push_back(glm::mix(a, b, static_cast<float>(s) / static_cast<float>(steps)));
  }
  out.push_back(out.front());
  return out;
}

std::vector<TrackBuilder::Frame> TrackBuilder::Frames() const {
  const std::vector<Vec3> points = Resampled();
  std::vector<Frame> frames;
  if (points.size() < 4) return frames;
  const size_t n = points.size() - 1;  // the last point repeats the first
  float distance = 0;
  // Runs to n inclusive. The extra frame wraps to the first one's neighbours and gets the same
  // right vector and curvature, but its distance is the whole lap; at 0 the textures would run
  // backwards over the closing segment.
  for (size_t k = 0; k <= n; ++k) {
    const Vec3 previous = points[(k + n - 1) % n];
    const Vec3 current = points[k % n];
    const Vec3 next = points[(k + 1) % n];
    const Vec3 in = Horizontal(current - previous);
    const Vec3 out = Horizontal(next - current);
    const Vec3 forward = Horizontal(in + out);
    // The turn from `in` to `out` over the mean step length; with +x to the right of +z,
    // cross(in, out).y is positive in a right-hand bend.
    const float turn = std::atan2(glm::cross(in, out).y, glm::dot(in, out));
    // A turn of 0.01 rad over a mean step of 1 m gives 0.01, a radius of 100 m, which is above the
    // default kerb limit of 1 / 160 = 0.00625. A step of almost nothing gets 0 instead of a huge
    // quotient.
    const float step = 0.5f * (glm::distance(previous, current) + glm::distance(current, next));
    if (k > 0) distance += glm::distance(points[k - 1], current);
    frames.push_back({points[k], glm::cross(kUp, forward), distance, step > 1e-6f ? turn / step : 0});
  }
  return frames;
}

void TrackBuilder::OnCreate() {
  if (centreLine.size() < 3) {
    engine::Log::Error("TrackBuilder on '" + object().name + "' needs a centre line of at least three points");
    return;
  }
  const std::vector<Frame> frames = Frames();
  // Only the barriers stand up; what lies flat on the ground would shadow nothing but itself.
  AddPiece("Road", RoadMesh(frames), roadMaterial, &roadSurface, false);
  AddPiece("Kerbs", KerbMesh(frames, false), kerbMaterial, nullptr, false);
  AddPiece("Kerbs Alternate", KerbMesh(frames, true), kerbAlternateMaterial, nullptr, false);
  AddPiece("Markings", MarkingMesh(frames), markingMaterial, nullptr, false);
  if (vergeMaterial) AddPiece("Verges", VergeMesh(frames), vergeMaterial, nullptr, false);
  // What a bus sees is the low concrete barrier; what stops it is the wall behind it.
  AddPiece("Barriers", BarrierMesh(frames), barrierMaterial, nullptr, true);
  AddPiece("Barrier Walls", BarrierWallMesh(frames), nullptr, &barrierSurface, false);
}

// `material` decides whether the piece is drawn, `surface` whether it is solid. `surface` points
// to a shared pointer so that null can mean no collider, while an empty material behind it still
// makes one. An empty mesh, such as the kerbs of a track without tight bends, makes no object.
void TrackBuilder::AddPiece(const char* name, std::shared_ptr<engine::Mesh> mesh,
                            const std::shared_ptr<const engine::Material>& material,
                            const std::shared_ptr<const engine::PhysicMaterial>* surface, bool castsShadows) {
  if (!mesh || mesh->vertexCount() == 0) return;
  mesh->RecalculateBounds();
  engine::SceneObject* piece = scene().CreateObject(name, &object());
  piece->layer = object().layer;
  if (material) {
    piece->AddComponent<engine::MeshFilter>()->mesh = mesh;
    auto* renderer = piece->AddComponent<engine::MeshRenderer>();
    renderer->materials = {material};
    renderer->castShadows = castsShadows;
  }
  if (surface) {
    auto* collider = piece->AddComponent<engine::MeshCollider>();
    collider->material = *surface;
    collider->SetMesh(mesh->vertices(), mesh->triangles());
  }
}

// Frame k owns vertices 2k (left) and 2k + 1 (right), so neighbouring quads share an edge. v is
// distance over width, which keeps the texture square: on a 12 m road, 30 m along the lap is v =
// 2.5.
std::shared_ptr<engine::Mesh> TrackBuilder::RoadMesh(const std::vector<Frame>& frames) const {
  engine::MeshBuilder b;
  const float half = roadWidth * 0.5f;
  for (const Frame& f : frames) {
    const Vec3 lift = kUp * kRoadLift;
    b.Add(f.position - f.right * half + lift, kUp, {0, f.distance / roadWidth});
    b.Add(f.position + f.right * half + lift, kUp, {1, f.distance / roadWidth});
  }
  for (int k = 0; k + 1 < static_cast<int>(frames.size()); ++k) b.Quad(2 * k, 2 * k + 1, 2 * k + 3, 2 * k + 2, kUp);
  return b.Finish(object().name + " Road");
}

// Runs once per colour, skipping the other colour's blocks, since each piece gets one material.
// Segments can be left out, so each quad has its own four vertices instead of sharing them as the
// road does.
std::shared_ptr<engine::Mesh> TrackBuilder::KerbMesh(const std::vector<Frame>& frames, bool alternate) const {
  engine::MeshBuilder b;
  const float inner = roadWidth * 0.5f;
  const float outer = inner + kerbWidth;
  for (size_t k = 0; k + 1 < frames.size(); ++k) {
    const Frame& a = frames[k];
    const Frame& c = frames[k + 1];
    if (std::max(std::abs(a.curvature), std::abs(c.curvature)) < kerbMinimumCurvature) continue;
    // With 3 m blocks, a segment starting at 4.2 m is in block 1, which is odd, and goes to the
    // alternate mesh. The start alone decides, so colours change at a frame, not inside a segment.
    const bool red = static_cast<int>(a.distance / kerbLength) % 2 == 0;
    if (red == alternate) continue;
    for (const float side : {-1.0f, 1.0f}) {
      const Vec3 lift = kUp * kKerbLift;
      const int i0 = b.Add(a.position + a.right * (side * inner) + lift, kUp, {0, 0});
      const int i1 = b.Add(a.position + a.right * (side * outer) + lift, kUp, {1, 0});
      const int i2 = b.Add(c.position + c.right * (side * outer) + lift, kUp, {1, 1});
      const int i3 = b.Add(c.position + c.right * (side * inner) + lift, kUp, {0, 1});
      b.Quad(i0, i1, i2, i3, kUp);
    }
  }
  return b.Finish(object().name + (alternate ? " Kerbs Alternate" : " Kerbs"));
}

std::shared_ptr<engine::Mesh> TrackBuilder::MarkingMesh(const std::vector<Frame>& frames) const {
  engine::MeshBuilder b;
  const float period = markingLength + markingGap;
  const float half = markingWidth * 0.5f;
  const Vec3 lift = kUp * kMarkingLift;
  for (size_t k = 0; k + 1 < frames.size(); ++k) {
    const Frame& a = frames[k];
    const Frame& c = frames[k + 1];
    // With 3 m of paint and a 6 m gap the period is 9 m: a segment starting at 10.5 m leaves 1.5
    // and is painted, one at 13 m leaves 4 and is not. A zero period is caught first, because fmod
    // would give NaN and the comparison would then let the segment through.
    if (period <= 0 || std::fmod(a.distance, period) >= markingLength) continue;
    const int i0 = b.Add(a.position - a.right * half + lift, kUp, {0, 0});
    const int i1 = b.Add(a.position + a.right * half + lift, kUp, {1, 0});
    const int i2 = b.Add(c.position + c.right * half + lift, kUp, {1, 1});
    const int i3 = b.Add(c.position - c.right * half + lift, kUp, {0, 1});
    b.Quad(i0, i1, i2, i3, kUp);
  }
  // The finish line across the road at the start of the lap.
  const Frame& start = frames.front();
  // Frames keep no heading, but right cross up gives it back with length 1, so the line reaches 1
  // m either way.
  const Vec3 forward = glm::cross(start.right, kUp);
  const float across = roadWidth * 0.5f;
  const int i0 = b.Add(start.position - start.right * across - forward + lift, kUp, {0, 0});
  const int i1 = b.Add(start.position + start.right * across - forward + lift, kUp, {1, 0});
  const int i2 = b.Add(start.position + start.right * across + forward + lift, kUp, {1, 1});
  const int i3 = b.Add(start.position - start.right * across + forward + lift, kUp, {0, 1});
  b.Quad(i0, i1, i2, i3, kUp);
  return b.Finish(object().name + " Markings");
}

std::shared_ptr<engine::Mesh> TrackBuilder::BarrierMesh(const std::vector<Frame>& frames) const {
  // The defaults give 6 + 1.2 + 5 = 12.2 m from the centre line to the face and 12.7 m to the
  // back.
  const float inner = roadWidth * 0.5f + kerbWidth + barrierGap;
  return WallMesh(frames, inner, inner + std::max(barrierThickness, 0.0f), 0, barrierHeight, " Barriers");
}

std::shared_ptr<engine::Mesh> TrackBuilder::BarrierWallMesh(const std::vector<Frame>& frames) const {
  // Must stay the same sum as in BarrierMesh, so that a bus stops at the face it sees.
  const float inner = roadWidth * 0.5f + kerbWidth + barrierGap;
  // Deep and tall enough that no bus at any speed gets into it further than one physics step
  // carries it, nor over it; its foot below the ground, so nothing slips under.
  return WallMesh(frames, inner, inner + std::max(barrierWallDepth, 0.5f), -1, std::max(barrierWallHeight, barrierHeight),
                  " Barrier Walls");
}

// Builds both sides of the track into one mesh, each with an inner face, an outer face and a top.
// These strips share no vertices, since each needs its own normal along the common edges, so each
// counts its indices from `first`. Without thickness there is no top.
std::shared_ptr<engine::Mesh> TrackBuilder::WallMesh(const std::vector<Frame>& frames, float inner, float outer,
                                                     float foot, float top, const char* name) const {
  engine::MeshBuilder b;
  const int count = static_cast<int>(frames.size());
  const float height = top - foot;
  for (const float side : {-1.0f, 1.0f}) {
    // The wall faces the road on its inner side and the countryside on its outer side; its
    // texture runs along the lap, one copy every 4 m, from the foot (v = 0) to the top.
    for (const auto& [offset, facing] : {std::pair{inner, -side}, std::pair{outer, side}}) {
      const int first = static_cast<int>(b.vertices.size());
      for (const Frame& f : frames) {
        const Vec3 base = f.position + f.right * (side * offset) + kUp * foot;
        // On the right side the inner face looks along -right, on the left side along +right: both
        // towards the road.
        const Vec3 normal = f.right * facing;
        b.Add(base, normal, {f.distance / 4, 0});
        b.Add(base + kUp * height, normal, {f.distance / 4, 1});
      }
      for (int k = 0; k + 1 < count; ++k) {
        const int a = first + 2 * k;
        b.Quad(a, a + 2, a + 3, a + 1, frames[k].right * facing);
      }
    }
    if (outer <= inner) continue;
    const int first = static_cast<int>(b.vertices.size());
    for (const Frame& f : frames) {
      const Vec3 crown = f.position + kUp * top;
      // The fixed v stretches one row near the texture's upper edge across the whole top.
      b.Add(crown + f.right * (side * inner), kUp, {f.distance / 4, 0.97f});
      b.Add(crown + f.right * (side * outer), kUp, {f.distance / 4, 0.97f});
    }
    for (int k = 0; k + 1 < count; ++k) {
      const int a = first + 2 * k;
      b.Quad(a, a + 1, a + 3, a + 2, kUp);
    }
  }
  return b.Finish(object().name + name);
}

std::shared_ptr<engine::Mesh> TrackBuilder::VergeMesh(const std::vector<Frame>& frames) const {
  engine::MeshBuilder b;
  // Two worn strips a side: along the road's edge, and round the barrier's foot.
  const float barrier = roadWidth * 0.5f + kerbWidth + barrierGap;
  // By default the strips span 5.9 to 8.2 m and 11.4 to 13.7 m from the centre line. The first
  // starts 0.1 m inside the road, which lies higher and hides the overlap, so no gap shows at the
  // edge.
  const std::pair<float, float> strips[] = {
      {roadWidth * 0.5f - 0.1f, roadWidth * 0.5f + vergeWidth},
      {barrier - kBarrierFoot, barrier + std::max(barrierThickness, 0.0f) + vergeBeyondBarrier}};
  const Vec3 lift = kUp * kVergeLift;
  const int count = static_cast<int>(frames.size());
  for (const float side : {-1.0f, 1.0f}) {
    for (const auto& [from, to] : strips) {
      const int first = static_cast<int>(b.vertices.size());
      for (const Frame& f : frames) {
        const float v = f.distance / kVergeTile;
        b.Add(f.position + f.right * (side * from) + lift, kUp, {from / kVergeTile, v});
        b.Add(f.position + f.right * (side * to) + lift, kUp, {to / kVergeTile, v});
      }
      for (int k = 0; k + 1 < count; ++k) {
        const int a = first + 2 * k;
        b.Quad(a, a + 1, a + 3, a + 2, kUp);
      }
    }
  }
  return b.Finish(object().name + " Verges");
}
