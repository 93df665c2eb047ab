/*
 * Checks that a frustum built from a camera's matrices keeps or rejects boxes correctly, and that
 * a box moved by a matrix still encloses its old corners without growing more than needed.
 */
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/SceneObject.h"
#include "engine/core/Bounds.h"
#include "engine/render/Camera.h"
#include "engine/render/Frustum.h"
#include "support/EngineTest.h"

namespace {

using engine::Bounds;
using engine::Vec3;

class FrustumTest : public testing_support::EngineTest {};

TEST_F(FrustumTest, BoxesOutsideTheViewAreCulled) {
  engine::Camera* camera = Create("Camera")->AddComponent<engine::Camera>();
  camera->fieldOfView = 60;
  camera->SetAspect(1);
  camera->farClipPlane = 100;
  // Projection times view takes world points to clip space, so boxes are tested in world space.
  // The camera must be set up before this line, as the frustum is built from the matrix of this
  // moment.
  const engine::Frustum frustum(camera->projectionMatrix() * camera->worldToCameraMatrix());
  // A box is a centre and half sizes: the one at z = 100.5 runs from 99.5 to 101.5 and so crosses
  // the far plane at 100. The last box has every corner outside the view, so testing corners alone
  // would wrongly reject it.
  struct Case {
    Bounds box;
    bool visible;
  } cases[] = {
      {{{0, 0, 10}, {1, 1, 1}}, true},      // straight ahead
      {{{0, 0, -10}, {1, 1, 1}}, false},    // behind
      {{{0, 0, 150}, {1, 1, 1}}, false},    // past the far plane
      {{{0, 0, 100.5f}, {1, 1, 1}}, true},  // straddles the far plane
      {{{0, 0, 0.1f}, {0.05f, 0.05f, 0.05f}}, false},  // nearer than the near plane
      {{{20, 0, 10}, {1, 1, 1}}, false},    // off to the right
      {{{6.5f, 0, 10}, {1, 1, 1}}, true},   // its edge pokes into the view (tan 30° × 10 = 5.77)
      {{{0, -8, 10}, {1, 1, 1}}, false},    // below
      {{{0, 0, 0}, {500, 500, 500}}, true}, // around the camera
  };
  for (const auto& c : cases) {
    EXPECT_EQ(frustum.Intersects(c.box), c.visible) << c.box.center.x << "," << c.box.center.y << "," << c.box.center.z;
  }
}

TEST(BoundsTest, TransformedBoxesStillHoldTheirCorners) {
  const Bounds box{{1, 0, 0}, {1, 2, 3}};
  // Matrices apply from right to left: scale, then turn, then move.
  const engine::Mat4 m = glm::rotate(glm::translate(engine::Mat4(1.0f), Vec3(5, 0, 0)), glm::radians(30.0f), Vec3(0, 1, 0)) *
                         glm::scale(engine::Mat4(1.0f), Vec3(2, 1, 1));
  const Bounds moved = box.Transformed(m);
  for (int corner = 0; corner < 8; ++corner) {
    // The three bits of the index choose the signs: corner 5 is binary 101, giving +x, -y, +z.
    const Vec3 sign(corner & 1 ? 1 : -1, corner & 2 ? 1 : -1, corner & 4 ? 1 : -1);
    const Vec3 world = Vec3(m * engine::Vec4(box.center + sign * box.extents, 1));
    EXPECT_TRUE(Bounds({moved.center, moved.extents + Vec3(1e-4f)}).Contains(world)) << corner;
  }
  // Tight: no wider than the corners need along x.
  EXPECT_NEAR(moved.extents.x, 2 * std::cos(glm::radians(30.0f)) + 3 * std::sin(glm::radians(30.0f)), 1e-4f);
}

}  // namespace
