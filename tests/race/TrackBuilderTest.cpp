#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "race/TrackBuilder.h"
#include "support/GameTest.h"

namespace {

using engine::Vec3;

// A stadium: two 100 m straights joined by half circles of 40 m radius, driven clockwise
// (right-hand bends), one point every 5 m.
std::vector<Vec3> Stadium() {
  std::vector<Vec3> points;
  const float pi = std::numbers::pi_v<float>;
  for (float z = 0; z < 100; z += 5) points.push_back({0, 0, z});
  for (int k = 0; k < 25; ++k) {
    const float a = pi * static_cast<float>(k) / 25;  // from the west side over the top
    points.push_back({40 - 40 * std::cos(a), 0, 100 + 40 * std::sin(a)});
  }
  for (float z = 100; z > 0; z -= 5) points.push_back({80, 0, z});
  for (int k = 0; k < 25; ++k) {
    const float a = pi * static_cast<float>(k) / 25;
    points.push_back({40 + 40 * std::cos(a), 0, -40 * std::sin(a)});
  }
  return points;
}

class TrackBuilderTest : public testing_support::GameTest {
 protected:
  TrackBuilder* Build() {
    engine::SceneObject* layout = Create("Layout");
    layout->SetActive(false);
    auto* track = layout->AddComponent<TrackBuilder>();
    track->centreLine = Stadium();
    auto paint = std::make_shared<engine::Material>();
    track->roadMaterial = track->kerbMaterial = track->kerbAlternateMaterial = paint;
    track->markingMaterial = track->barrierMaterial = track->vergeMaterial = paint;
    layout->SetActive(true);  // builds now, with its fields in place
    RunFrames(2);
    return track;
  }
};

TEST_F(TrackBuilderTest, BuildsASolidRoadBetweenBarriers) {
  TrackBuilder* track = Build();
  for (const char* piece : {"Road", "Kerbs", "Kerbs Alternate", "Markings", "Barriers", "Barrier Walls"}) {
    EXPECT_NE(track->object().Find(piece), nullptr) << piece;
  }
  // Down onto the middle of the back straight: the road, a hair above the ground.
  auto road = engine::Physics::Raycast({80, 5, 50}, {0, -1, 0}, 10);
  ASSERT_TRUE(road);
  EXPECT_EQ(road->object, track->object().Find("Road"));
  EXPECT_NEAR(road->point.y, 0.02f, 1e-3f);
  // Beside the road, past its edge but inside the barrier: nothing solid.
  EXPECT_FALSE(engine::Physics::Raycast({80 + 6.5f, 5, 50}, {0, -1, 0}, 10));
  // Across the straight at wheel height: the barrier stands at half the road + kerb + gap.
  auto wall = engine::Physics::Raycast({80, 0.5f, 50}, {1, 0, 0}, 50);
  ASSERT_TRUE(wall);
  EXPECT_EQ(wall->object, track->object().Find("Barrier Walls"));
  EXPECT_NEAR(wall->distance, 6 + 1.2f + 5, 0.05f);
  // Over the drawn barrier the wall still stands, higher than any bus.
  auto high = engine::Physics::Raycast({80, 5, 50}, {1, 0, 0}, 50);
  ASSERT_TRUE(high);
  EXPECT_NEAR(high->distance, 6 + 1.2f + 5, 0.05f);
  EXPECT_EQ(track->object().Find("Barriers")->GetComponent<engine::MeshCollider>(), nullptr) << "drawn only";
}

TEST_F(TrackBuilderTest, KerbsLineTheBendsOnlyAndTheRoadFacesUp) {
  TrackBuilder* track = Build();
  const auto* kerbs = track->object().Find("Kerbs")->GetComponent<engine::MeshFilter>()->mesh.get();
  ASSERT_NE(kerbs, nullptr);
  for (const Vec3& v : kerbs->vertices()) {
    EXPECT_TRUE(v.z > 95 || v.z < 5) << "a kerb on a straight at z = " << v.z;
  }
  const auto* road = track->object().Find("Road")->GetComponent<engine::MeshFilter>()->mesh.get();
  for (size_t t = 0; t + 2 < road->triangles().size(); t += 3) {
    const auto& v = road->vertices();
    const auto& i = road->triangles();
    EXPECT_GT(glm::cross(v[i[t + 1]] - v[i[t]], v[i[t + 2]] - v[i[t]]).y, 0) << "triangle " << t / 3;
  }
  EXPECT_NEAR(glm::distance(road->vertices()[0], road->vertices()[1]), 12.0f, 1e-3f) << "the road's width";
}

TEST_F(TrackBuilderTest, VergesArePaintOnTheGroundAndBarriersAreSolidWalls) {
  TrackBuilder* track = Build();
  const auto* verges = track->object().Find("Verges");
  ASSERT_NE(verges, nullptr);
  EXPECT_EQ(verges->GetComponent<engine::MeshCollider>(), nullptr) << "the ground under a verge drives as it is";
  // On the back straight (x = 80) the strips run from under the road's edge outwards.
  const auto* mesh = verges->GetComponent<engine::MeshFilter>()->mesh.get();
  ASSERT_NE(mesh, nullptr);
  float nearest = 1e9f, farthest = 0;
  for (const Vec3& v : mesh->vertices()) {
    if (std::abs(v.z - 50) > 3 || v.x < 40) continue;
    nearest = std::min(nearest, std::abs(v.x - 80));
    farthest = std::max(farthest, std::abs(v.x - 80));
    EXPECT_NEAR(v.y, 0.01f, 1e-4f) << "under the road, over the ground";
  }
  EXPECT_LT(nearest, 6.0f);
  EXPECT_GT(farthest, 6 + 1.2f + 5 + track->barrierThickness);
  // From the countryside the wall is as solid as from the road, its depth further out.
  auto wall = engine::Physics::Raycast({80 + 40, 0.5f, 50}, {-1, 0, 0}, 50);
  ASSERT_TRUE(wall);
  EXPECT_EQ(wall->object, track->object().Find("Barrier Walls"));
  EXPECT_NEAR(wall->point.x, 80 + 6 + 1.2f + 5 + track->barrierWallDepth, 0.05f);
}

TEST_F(TrackBuilderTest, AShortCentreLineIsAClearError) {
  engine::SceneObject* layout = Create("Broken");
  layout->SetActive(false);
  layout->AddComponent<TrackBuilder>()->centreLine = {{0, 0, 0}, {1, 0, 0}};
  layout->SetActive(true);
  EXPECT_EQ(log.Count("TrackBuilder on 'Broken' needs a centre line of at least three points"), 1);
  EXPECT_TRUE(layout->children().empty());
}

}  // namespace
