/*
 * Checks the tyre marks, kept as a ring of 1024 sections that share one mesh of fixed size.
 * AddSkidMark records a section and returns its index, which the caller passes back to join the
 * next one on; -1 starts a new strip. The mesh is not touched until the frame ends, so the tests
 * run a frame between laying marks and reading vertices. Each section owns four vertices from 4 *
 * index: offset 0 holds the left corner of the section before it, 2 and 3 its own left and right
 * corners.
 */
#include <gtest/gtest.h>

#include "effects/Skidmark.h"
#include "engine/core/Scene.h"
#include "engine/render/Graphics.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "support/GameTest.h"

namespace {

using engine::Vec3;

constexpr Vec3 kUp{0, 1, 0};

class SkidmarkTest : public testing_support::GameTest {
 protected:
  SkidmarkTest() {
    marks = Create("Skidmarks")->AddComponent<Skidmark>();
    RunFrames(1);
  }

  // A strip of `count` sections one and a half metres apart along +z, starting at z0.
  int Strip(int count, float z0 = 0, float intensity = 0.5f) {
    // Each section is joined to the one before through the returned index. The spacing of 1.5 is
    // wide enough that no call is skipped as too close.
    int last = -1;
    for (int k = 0; k < count; ++k) last = marks->AddSkidMark({0, 0, z0 + 1.5f * k}, kUp, intensity, last);
    return last;
  }
  const engine::Mesh& Mesh() const { return *marks->marksMesh; }

  Skidmark* marks = nullptr;
};

TEST_F(SkidmarkTest, SetsUpOneUnshadowedMeshWithFixedBuffers) {
  ASSERT_NE(marks->mf.get(), nullptr);
  ASSERT_NE(marks->mr.get(), nullptr);
  EXPECT_EQ(marks->mf->mesh.get(), marks->marksMesh.get());
  EXPECT_TRUE(marks->marksMesh->dynamic());
  EXPECT_FALSE(marks->mr->castShadows);
  EXPECT_FALSE(marks->mr->receiveShadows);
  // 1024 sections with four vertices and six indices each give the 4096 and 6144 below.
  EXPECT_EQ(marks->skidmarks.size(), 1024u);
  EXPECT_EQ(marks->vertices.size(), 4096u);
  EXPECT_EQ(marks->triangles.size(), 6144u);
}

TEST_F(SkidmarkTest, ConsecutiveSectionsMakeAQuadLiftedOffTheGroundAcrossTheWayOfTravel) {
  const int first = marks->AddSkidMark({0, 0, 0}, kUp, 0.5f, -1);
  const int second = marks->AddSkidMark({0, 0, 2}, kUp, 1.0f, first);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
  const Skidmark::MarkSection& s = marks->skidmarks[1];
  EXPECT_FLOAT_EQ(s.Pos.y, Skidmark::GROUND_OFFSET);
  EXPECT_EQ(s.LastIndex, 0);
  EXPECT_EQ(s.Intensity, 255);
  EXPECT_NEAR(glm::length(s.Posl - s.Posr), Skidmark::MARK_WIDTH, 1e-5f);
  EXPECT_NEAR(s.Posl.z, 2, 1e-5f) << "across the mark, not along it";
  // The strip's first quad has no length: the first section takes the second one's corners.
  EXPECT_EQ(marks->skidmarks[0].Posl, s.Posl);
  EXPECT_EQ(marks->skidmarks[0].Tangent, s.Tangent);

  RunFrames(1);  // the upload
  const auto& v = Mesh().vertices();
  EXPECT_EQ(v[4], marks->skidmarks[0].Posl);
  EXPECT_EQ(v[7], s.Posr);
  const auto& t = Mesh().triangles();
  // Section 1 owns the indices from 6 to 11, which point at its vertices 4 to 7.
  EXPECT_EQ(std::vector<int>(t.begin() + 6, t.begin() + 12), (std::vector<int>{4, 6, 5, 6, 7, 5}));
  EXPECT_FLOAT_EQ(Mesh().colors()[6].a, 1.0f);
  EXPECT_FLOAT_EQ(Mesh().colors()[4].a, 127 / 255.0f) << "0.5 x 255, cut to a byte";

  // The next quad has length, and faces up so the chase camera above sees it: counter-clockwise
  // about the normal.
  marks->AddSkidMark({0, 0, 4}, kUp, 1.0f, second);
  RunFrames(1);
  const auto& w = Mesh().vertices();
  // Section 2 starts at vertex 8, and the cross product takes 8, 10, 9, the order of its first
  // triangle.
  const Vec3 face = glm::cross(w[10] - w[8], w[9] - w[8]);
  EXPECT_GT(face.y, 0.5f);
  EXPECT_TRUE(Mesh().Problem().empty()) << Mesh().Problem();
}

TEST_F(SkidmarkTest, IntensityIsClampedOrRefusedAndCloseSectionsAreSkipped) {
  const int first = marks->AddSkidMark({0, 0, 0}, kUp, 0.5f, -1);
  const int second = marks->AddSkidMark({0, 0, 2}, kUp, 0.5f, first);
  EXPECT_EQ(marks->AddSkidMark({0, 0, 3}, kUp, -0.1f, second), -1) << "below 0: no mark";
  EXPECT_EQ(marks->markIndex, 2) << "and nothing changed";
  EXPECT_EQ(marks->AddSkidMark({0, 0, 2.9f}, kUp, 0.5f, second), second) << "0.9 units on: the same section";
  EXPECT_EQ(marks->markIndex, 2);
  // 1.1 units from the last section is far enough. It takes slot 2, because neither the refused
  // nor the skipped call used one up.
  EXPECT_EQ(marks->AddSkidMark({0, 0, 3.1f}, kUp, 1.7f, second), 2);
  EXPECT_EQ(marks->skidmarks[2].Intensity, 255) << "above 1 counts as 1";
}

TEST_F(SkidmarkTest, TheRingReusesTheOldestSectionAndItsQuadAndNeverGrows) {
  int last = Strip(1024);
  EXPECT_EQ(last, 1023);
  // After 1024 sections the next slot to write is 0 again.
  EXPECT_EQ(marks->markIndex, 0);
  last = marks->AddSkidMark({0, 0, 1.5f * 1024}, kUp, 0.5f, last);
  EXPECT_EQ(last, 0) << "the 1025th section is section 0";
  EXPECT_EQ(marks->skidmarks[0].LastIndex, 1023);
  RunFrames(1);
  EXPECT_EQ(Mesh().vertexCount(), 4096u);
  EXPECT_EQ(Mesh().vertices()[2], marks->skidmarks[0].Posl) << "its quad now joins it to section 1023";
  // An unchanged capacity shows that the wrap made no new allocation.
  EXPECT_EQ(marks->vertices.capacity(), 4096u);
}

TEST_F(SkidmarkTest, TheOldestMarksWearAwayBeforeTheyAreReused) {
  // At full intensity the opacity is the wear alone. With slot 0 next in line, section k shows k /
  // FADE_MARKS until that reaches 1.
  Strip(1024, 0, 1.0f);
  RunFrames(1);
  // Section 0 is next in line for reuse, 1023 the newest.
  EXPECT_FLOAT_EQ(marks->Opacity(1023), 1.0f);
  EXPECT_FLOAT_EQ(marks->Opacity(Skidmark::FADE_MARKS), 1.0f);
  EXPECT_LT(marks->Opacity(Skidmark::FADE_MARKS / 2), 0.6f);
  EXPECT_GT(marks->Opacity(Skidmark::FADE_MARKS / 2), 0.4f);
  EXPECT_FLOAT_EQ(marks->Opacity(0), 0.0f);
  // Offset 2 is the section's own end of its quad, so section 1 is one step away from being worn
  // out.
  EXPECT_FLOAT_EQ(Mesh().colors()[4 * 1 + 2].a, 1.0f / Skidmark::FADE_MARKS);
  EXPECT_FLOAT_EQ(Mesh().colors()[4 * 1023 + 2].a, 1.0f);
}

TEST_F(SkidmarkTest, ManySectionsInAFrameGoUpOnceAndAClearKeepsTheRingPosition) {
  const uint64_t before = Mesh().version();
  const int last = Strip(40);
  // Forty sections have been laid, yet the version stands still: the upload waits for the frame,
  // however many were added.
  EXPECT_EQ(Mesh().version(), before) << "nothing is uploaded before the frame's end";
  RunFrames(1);
  const uint64_t uploaded = Mesh().version();
  EXPECT_GT(uploaded, before);
  RunFrames(1);
  EXPECT_EQ(Mesh().version(), uploaded) << "no new marks, no upload";

  marks->ClearSkidmarks();
  // The mesh empties at once, without a frame, while the section records and the ring position
  // stay.
  EXPECT_EQ(Mesh().vertexCount(), 0u);
  EXPECT_EQ(marks->markIndex, 40);
  // A wheel still holding its old index is joined to that old section.
  const int next = marks->AddSkidMark({0, 0, 1.5f * 40}, kUp, 0.5f, last);
  EXPECT_EQ(next, 40);
  RunFrames(1);
  // Section 40 starts at the left corner of section 39, laid before the clear, so that record must
  // still be intact.
  EXPECT_EQ(Mesh().vertices()[4 * 40], marks->skidmarks[static_cast<size_t>(last)].Posl);
  // The whole fixed buffer goes up again, not just the new section.
  EXPECT_EQ(Mesh().vertexCount(), 4096u);
}

// In a run that shows nothing the marks are still laid and worn (their opacities are the
// race's own), only the mesh that would show them stays as it was.
TEST_F(SkidmarkTest, ARunThatDrawsNothingKeepsTheMarksButUploadsNoMesh) {
  // The switch is global, so a destructor puts it back however the test ends.
  struct Restore {
    ~Restore() { engine::Graphics::SetDrawsNothing(false); }
  } restore;
  engine::Graphics::SetDrawsNothing(true);
  const uint64_t before = Mesh().version();
  Strip(3);
  RunFrames(1);
  EXPECT_EQ(Mesh().version(), before);
  EXPECT_GT(marks->Opacity(2), 0.0f);

  engine::Graphics::SetDrawsNothing(false);
  // No mark is added in this frame; the upload comes from those still waiting since the frame that
  // drew nothing.
  RunFrames(1);
  EXPECT_GT(Mesh().version(), before) << "once something draws, the marks laid meanwhile go up";
  EXPECT_EQ(Mesh().vertices()[4 * 2], marks->skidmarks[1].Posl);
}

}  // namespace
