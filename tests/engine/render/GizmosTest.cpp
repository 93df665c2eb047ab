/*
 * Checks that debug lines are stored only while gizmos are on, and that a line is cut at the
 * camera's near plane before it is placed on the screen.
 */
#include <gtest/gtest.h>

#include "engine/render/Camera.h"
#include "engine/render/Gizmos.h"
#include "support/EngineTest.h"

namespace {

using engine::Gizmos;
using engine::Vec3;

class GizmosTest : public testing_support::EngineTest {
 protected:
  // The switch is static and would carry over into later tests.
  ~GizmosTest() override { Gizmos::SetEnabled(false); }
};

TEST_F(GizmosTest, NothingIsKeptWhileTheyAreOffAndTurningThemOffDropsWhatWasDrawn) {
  Gizmos::DrawLine({0, 0, 0}, {1, 0, 0}, engine::Color::Red());
  EXPECT_TRUE(Gizmos::lines().empty());
  Gizmos::SetEnabled(true);
  Gizmos::DrawWireCube({0, 0, 0}, {2, 2, 2}, engine::Color::Red());
  ASSERT_EQ(Gizmos::lines().size(), 12u);
  for (const auto& edge : Gizmos::lines()) {
    // The cube is given by its full size, not half sizes, so an edge is 2 long.
    EXPECT_FLOAT_EQ(glm::length(edge.to - edge.from), 2) << "every edge runs along one axis";
  }
  Gizmos::SetEnabled(false);
  EXPECT_TRUE(Gizmos::lines().empty());
}

TEST_F(GizmosTest, ALinePassingBehindTheCameraIsCutAtTheNearPlane) {
  engine::Camera* camera = Create("Camera")->AddComponent<engine::Camera>();
  camera->SetAspect(1);
  const Vec3 front{-1, 0, 10}, behind{1, 0, -10};
  const auto ends = Gizmos::OnScreen(*camera, {front, behind, engine::Color::White()});
  ASSERT_TRUE(ends.has_value());
  // z falls from 10 to -10, a span of 20, so the near plane is met after (10 - near) / 20 of the
  // line. A near plane at 1 would give 0.45 and x = -0.1.
  const Vec3 cut = front + (behind - front) * ((10 - camera->nearClipPlane) / 20);
  EXPECT_NEAR(ends->first.x, camera->WorldToScreenPoint(front).x, 1e-3);
  EXPECT_NEAR(ends->second.x, camera->WorldToScreenPoint(cut).x, 1e-2);
  EXPECT_NEAR(ends->second.y, camera->WorldToScreenPoint(cut).y, 1e-2);

  EXPECT_FALSE(Gizmos::OnScreen(*camera, {{0, 0, -1}, {3, 1, -5}, engine::Color::White()}).has_value())
      << "wholly behind: nothing to draw";
}

}  // namespace
