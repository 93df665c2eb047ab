/*
 * Measures the developer overlay by how many vertices a frame builds at 1280 by 720, so no picture
 * is compared. The demo scene alone gives the first count; opening the tree must raise it, and
 * selecting an object must raise it again. The order of the steps matters, because each count is
 * judged against one taken earlier.
 */
#include <gtest/gtest.h>

#include "UIFixture.h"
#include "engine/render/Texture.h"
#include "engine/ui/DeveloperOverlay.h"
#include "engine/ui/UIRenderer.h"

namespace engine::ui_test {
namespace {

class DeveloperOverlayTest : public UIFixture {
 protected:
  // Visibility and selection are static and outlast the fixture, so without this reset an
  // assertion that ends the test early would leave the overlay open for the next one.
  ~DeveloperOverlayTest() override {
    ui::DeveloperOverlay::SetVisible(false);
    ui::DeveloperOverlay::Select(nullptr);
  }
  int Vertices() { return ui::UIRenderer::BuildFrameVertices(scene(), 1280, 720, textures); }
  std::vector<std::shared_ptr<const Texture>> textures;
};

// Headless: the overlay's windows are built (no GL needed) for every object of the demo
// scene in turn, with every kind of component's fields, and for one that goes away.
TEST_F(DeveloperOverlayTest, BuildsTheTreeAndEveryObjectsFields) {
  engine().LoadScene("UIDemo");
  RunFrames(1);
  const int gameUiOnly = Vertices();
  EXPECT_GT(gameUiOnly, 0);
  ui::DeveloperOverlay::Toggle();
  ASSERT_TRUE(ui::DeveloperOverlay::visible());
  const int withTree = Vertices();
  EXPECT_GT(withTree, gameUiOnly);

  std::vector<SceneObject*> everything;
  for (SceneObject* root : scene().roots()) {
    everything.push_back(root);
    for (SceneObject* below : root->Descendants()) everything.push_back(below);
  }
  for (SceneObject* object : everything) {
    SCOPED_TRACE(object->Path());
    ui::DeveloperOverlay::Select(object);
    EXPECT_GT(Vertices(), withTree) << "the inspector shows";
  }

  SceneObject* doomed = scene().Find("Bus");
  ASSERT_NE(doomed, nullptr);
  ui::DeveloperOverlay::Select(doomed);
  scene().Destroy(doomed);
  RunFrames(1);
  EXPECT_EQ(ui::DeveloperOverlay::selected(), nullptr);
  // Counted afresh: withTree still included Bus, so it no longer fits the tree.
  const int treeWithoutBus = Vertices();
  EXPECT_GT(treeWithoutBus, 0);

  ui::DeveloperOverlay::Toggle();
  EXPECT_LT(Vertices(), treeWithoutBus) << "hidden again, only the game's UI draws";
}

}  // namespace
}  // namespace engine::ui_test
