#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflection.h"
#include "engine/render/Material.h"

namespace engine {
class Mesh;
class MeshFilter;
class MeshRenderer;
}  // namespace engine

// Every tyre mark of the race as one dynamic mesh, drawn in one call: a ring of sections that
// sliding wheels lay at their contact points, each joined to its wheel's previous one by a
// quad whose opacity is the slide's intensity. When the ring is full the oldest marks go first,
// so memory never grows however long the race.
class Skidmark : public engine::Component {
 public:
  static constexpr int MAX_MARKS = 1024;
  static constexpr float MARK_WIDTH = 0.35f;
  static constexpr float GROUND_OFFSET = 0.02f;
  static constexpr float MIN_DISTANCE = 1.0f;
  static constexpr float MIN_SQR_DISTANCE = MIN_DISTANCE * MIN_DISTANCE;
  // The oldest sections of the ring fade out over this many sections before they are reused,
  // so a mark wears away instead of vanishing in one piece.
  static constexpr int FADE_MARKS = 256;

  struct MarkSection {
    engine::Vec3 Pos{0, 0, 0};     // lifted off the ground already
    engine::Vec3 Normal{0, 0, 0};
    engine::Vec4 Tangent{0, 0, 0, 0};  // across the mark, w = 1
    engine::Vec3 Posl{0, 0, 0}, Posr{0, 0, 0};
    std::uint8_t Intensity = 0;
    int LastIndex = 0;  // the previous section of the strip, -1 when this one starts it
  };

  // The opacity a section of the ring is drawn with now, 0..1: its intensity, worn down as
  // it nears reuse.
  float Opacity(int section) const;

  // Must draw vertex colours with their alpha as opacity (a "Particles" material does).
  std::shared_ptr<const engine::Material> skidmarksMaterial;
  int markIndex = 0;
  std::vector<MarkSection> skidmarks;
  std::shared_ptr<engine::Mesh> marksMesh;
  engine::Ref<engine::MeshRenderer> mr;
  engine::Ref<engine::MeshFilter> mf;
  std::vector<engine::Vec3> vertices;
  std::vector<engine::Vec3> normals;
  // Kept with the sections' data; no shader of ours reads tangents, so the mesh carries none.
  std::vector<engine::Vec4> tangents;
  std::vector<engine::Color> colors;
  std::vector<engine::Vec2> uvs;
  std::vector<int> triangles;
  bool updated = false;
  bool haveSetBounds = false;

  // Adds a section for a wheel: `lastIndex` is what this wheel's previous call returned, or -1
  // to start a new mark. Returns the index to pass next time, or -1 when no mark was made.
  int AddSkidMark(const engine::Vec3& pos, const engine::Vec3& normal, float intensity, int lastIndex);
  void ClearSkidmarks();

  static void Describe(engine::TypeBuilder<Skidmark>& type);

 protected:
  void OnStart() override;
  void OnLateUpdate() override;

 private:
  void AllocateBuffers();
  void UpdateSkidmarksMesh();
  void FadeOldestMarks();

  std::vector<engine::Color> fadedColors_;  // what is uploaded: `colors` with the wear applied
};
