/*
 * Checks how placed copies of models are merged into one shared mesh and split into child objects,
 * one per grid cell, each drawing its own range of indices. The tests fill in the component while
 * its object is inactive, then activate it to start the merge and inspect the children. They also
 * cover runs that draw nothing and changes of scenery density while running.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/render/Graphics.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/MeshScatter.h"
#include "engine/render/Primitives.h"
#include "support/EngineTest.h"

namespace {

using engine::MeshScatter;
using engine::Vec3;

class MeshScatterTest : public testing_support::EngineTest {};

TEST_F(MeshScatterTest, CopiesMergeIntoOneBatchInPartsPerCellTurnedScaledAndPlaced) {
  engine::SceneObject* object = Create("Scatter");
  // Activation starts the merge, so the object stays inactive until models, material and
  // placements are all set.
  object->SetActive(false);
  auto* scatter = object->AddComponent<MeshScatter>();
  scatter->models = {engine::Primitives::Quad()};  // 1 x 1, facing -z
  scatter->material = std::make_shared<engine::Material>(engine::Shader::Find("Standard"));
  scatter->cellSize = 100;
  // A placement is a model index, a position, a turn in degrees and a scale. The third names model
  // 3 though only model 0 exists, so it is reported and left out while the others are still
  // merged.
  scatter->placements = {{0, {10, 0, 5}, 90, 2}, {0, {30, 0, 5}, 0, 1}, {3, {0, 0, 0}, 0, 1}, {0, {250, 0, -5}, 0, 1}};
  object->SetActive(true);

  EXPECT_EQ(log.Count(engine::LogLevel::Error, "MeshScatter on 'Scatter': placement 2 names model 3 of 1"), 1);
  ASSERT_EQ(object->children().size(), 2u);
  engine::SceneObject* near = object->Find("Cell 0 0");
  // Cell numbers are x and z divided by the cell size and rounded down: 250 / 100 gives 2, and -5
  // / 100 gives -1, where cutting off the fraction would give 0.
  engine::SceneObject* far = object->Find("Cell 2 -1");
  ASSERT_TRUE(near && far);
  const engine::Mesh& merged = *near->GetComponent<engine::MeshFilter>()->mesh;
  EXPECT_EQ(far->GetComponent<engine::MeshFilter>()->mesh.get(), &merged) << "one batch for every cell";
  // Three valid quads of two triangles each make 6 triangles, or 18 indices: 12 for the near cell
  // and 6 for the far one.
  EXPECT_EQ(merged.triangleCount(), 6u);
  EXPECT_EQ(merged.colors().size(), merged.vertexCount());
  const engine::MeshRenderer& nearPart = *near->GetComponent<engine::MeshRenderer>();
  const engine::MeshRenderer& farPart = *far->GetComponent<engine::MeshRenderer>();
  EXPECT_EQ(nearPart.indexCount(), 12);
  EXPECT_EQ(farPart.indexCount(), 6);
  // Row z = -1 comes before row z = 0.
  EXPECT_EQ(farPart.firstIndex(), 0);
  EXPECT_EQ(nearPart.firstIndex(), 6);
  // The near cell's first copy, doubled and turned a quarter right, now faces -x across x = 10.
  for (int k = 0; k < 6; ++k) {
    // Goes through the index list because the part owns a range of indices, not of vertices. At
    // scale 2 the quad reaches 1 to either side, so z is 4 or 6.
    const auto v = static_cast<size_t>(merged.triangles()[static_cast<size_t>(nearPart.firstIndex() + k)]);
    EXPECT_NEAR(merged.vertices()[v].x, 10, 1e-5f);
    EXPECT_NEAR(std::abs(merged.vertices()[v].z - 5), 1, 1e-5f);
    EXPECT_NEAR(merged.normals()[v].x, -1, 1e-5f);
  }
  // Each part culls by its own box.
  EXPECT_NEAR(nearPart.bounds().max().x, 30.5f, 1e-5f);
  // The turned quad is flat in x and sets the minimum at exactly 10. The unturned one at 30
  // reaches 0.5 further and sets the maximum at 30.5.
  EXPECT_NEAR(nearPart.bounds().min().x, 10, 1e-5f);
  EXPECT_NEAR(farPart.bounds().min().x, 249.5f, 1e-5f);
  EXPECT_EQ(farPart.sharedMaterial(), scatter->material.get());
}

TEST_F(MeshScatterTest, ARunThatDrawsNothingMergesNothing) {
  struct Restore {
    ~Restore() { engine::Graphics::SetDrawsNothing(false); }
  } restore;
  engine::Graphics::SetDrawsNothing(true);
  engine::SceneObject* object = Create("Scatter");
  object->SetActive(false);
  auto* scatter = object->AddComponent<MeshScatter>();
  scatter->models = {engine::Primitives::Quad()};
  scatter->placements = {{0, {10, 0, 5}, 0, 1}};
  object->SetActive(true);
  EXPECT_TRUE(object->children().empty());
}

}  // namespace

namespace {

TEST_F(MeshScatterTest, ALowerSceneryDensityMergesOnlyTheCopiesItStillShowsAndChangesAtOnce) {
  engine::SceneObject* object = Create("Scatter");
  object->SetActive(false);
  auto* scatter = object->AddComponent<MeshScatter>();
  scatter->models = {engine::Primitives::Quad()};
  scatter->material = std::make_shared<engine::Material>(engine::Shader::Find("Standard"));
  scatter->cellSize = 100;
  // A landmark (always shown), then copies that go as the density falls; the last is alone
  // in its cell.
  scatter->placements = {{0, {0, 0, 0}, 0, 1, 0}, {0, {10, 0, 0}, 0, 1, 0.3f}, {0, {20, 0, 0}, 0, 1, 0.6f},
                         {0, {250, 0, 0}, 0, 1, 0.9f}};
  engine::QualitySettings quality;
  quality.sceneryDensity = 0.5f;
  engine::Graphics::SetQuality(quality);
  object->SetActive(true);
  EXPECT_EQ(scatter->shownCount(), 2);
  EXPECT_EQ(object->Find("Cell 0 0")->GetComponent<engine::MeshFilter>()->mesh->triangleCount(), 4u);
  // A cell whose copies are all hidden gets no object at all.
  EXPECT_EQ(object->Find("Cell 2 0"), nullptr);

  struct Case {
    float density;
    int shown;
    size_t cells;
  };
  // The density 0.6 equals one copy's limit and still shows it, so the limit is inclusive. Its
  // three copies all lie below x = 100 and share one cell.
  for (const Case& c : {Case{1, 4, 2}, Case{0, 1, 1}, Case{0.6f, 3, 1}}) {
    SCOPED_TRACE(c.density);
    quality.sceneryDensity = c.density;
    engine::Graphics::SetQuality(quality);
    // The new density takes effect within one frame, without switching the object off and on.
    RunFrames(1);
    EXPECT_EQ(scatter->shownCount(), c.shown);
    int drawn = 0;
    // Replaced cells may still be among the children, inactive or marked as destroyed, so only
    // live ones are counted.
    for (const engine::SceneObject* cell : object->children()) drawn += cell->activeSelf() && !cell->IsDestroyed() ? 1 : 0;
    EXPECT_EQ(static_cast<size_t>(drawn), c.cells);
  }
  RunFrames(1);
  EXPECT_EQ(object->children().size(), 1u) << "the cells merged before are gone";
}

}  // namespace
