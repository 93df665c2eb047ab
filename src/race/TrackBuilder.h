#pragma once

#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Reflection.h"

namespace engine {
class Material;
class Mesh;
class PhysicMaterial;
}  // namespace engine

// Builds a track layout's road, kerbs, centre-line markings and barriers from its centre line
// when the scene loads, so the level data holds a few designer values instead of meshes.
// The pieces become children of this object: "Road", "Kerbs", "Kerbs Alternate", "Markings",
// "Verges", "Barriers" and "Barrier Walls": the road is drawn and solid, the barriers are drawn
// and the walls behind them, unseen, are what is solid there. The verges are paint on the
// ground only, so what lies beside the road still drives as the ground under it.
class TrackBuilder : public engine::Component {
 public:
  // The closed centre line in lap order, in this object's space; the last point joins the first.
  std::vector<engine::Vec3> centreLine;
  float roadWidth = 12;
  float kerbWidth = 1.2f;
  float kerbLength = 3;            // one red or white block
  float kerbMinimumCurvature = 1.0f / 160.0f;  // kerbs line bends tighter than this (1 / radius)
  float barrierGap = 5;            // from the kerb's outer edge to the barrier
  float barrierHeight = 1.1f;
  float barrierThickness = 0.5f;
  float barrierWallHeight = 6;     // the solid wall behind the barrier, above the ground
  float barrierWallDepth = 3;      // from the barrier's road face outwards
  float vergeWidth = 2.2f;          // worn ground beside the road's edge
  float vergeBeyondBarrier = 1.0f;  // and round the barrier's foot, out past it
  float markingWidth = 0.25f;
  float markingLength = 3;
  float markingGap = 6;
  std::shared_ptr<const engine::Material> roadMaterial;
  std::shared_ptr<const engine::Material> kerbMaterial;
  std::shared_ptr<const engine::Material> kerbAlternateMaterial;
  std::shared_ptr<const engine::Material> markingMaterial;
  std::shared_ptr<const engine::Material> barrierMaterial;
  std::shared_ptr<const engine::Material> vergeMaterial;
  std::shared_ptr<const engine::PhysicMaterial> roadSurface;
  std::shared_ptr<const engine::PhysicMaterial> barrierSurface;

  static void Describe(engine::TypeBuilder<TrackBuilder>& type);

  // The centre line as points about one metre apart, closed (the last equals the first).
  std::vector<engine::Vec3> Resampled(float spacing = 1.0f) const;

 protected:
  void OnCreate() override;

 private:
  struct Frame {
    engine::Vec3 position;
    engine::Vec3 right;  // horizontal, to the right of the direction of travel
    float distance = 0;  // along the lap
    float curvature = 0; // signed 1 / radius, positive in right-hand bends
  };
  std::vector<Frame> Frames() const;
  std::shared_ptr<engine::Mesh> RoadMesh(const std::vector<Frame>& frames) const;
  std::shared_ptr<engine::Mesh> KerbMesh(const std::vector<Frame>& frames, bool alternate) const;
  std::shared_ptr<engine::Mesh> MarkingMesh(const std::vector<Frame>& frames) const;
  std::shared_ptr<engine::Mesh> BarrierMesh(const std::vector<Frame>& frames) const;
  std::shared_ptr<engine::Mesh> BarrierWallMesh(const std::vector<Frame>& frames) const;
  std::shared_ptr<engine::Mesh> WallMesh(const std::vector<Frame>& frames, float inner, float outer, float foot, float top,
                                         const char* name) const;
  std::shared_ptr<engine::Mesh> VergeMesh(const std::vector<Frame>& frames) const;
  void AddPiece(const char* name, std::shared_ptr<engine::Mesh> mesh,
                const std::shared_ptr<const engine::Material>& material,
                const std::shared_ptr<const engine::PhysicMaterial>* surface, bool castsShadows);
};
