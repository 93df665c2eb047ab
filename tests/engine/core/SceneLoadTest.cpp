// Scenes loaded in the background: built over several frames while the active scene runs on,
// swapped in whole, and given up cleanly when they cannot load.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Reflection.h"
#include "support/EngineTest.h"
#include "support/TempAssets.h"

namespace {

using engine::SceneLoad;

// Counts the frames its scene runs and the creations of its kind.
class Ticker : public engine::Component {
 public:
  // The count is shared by every Ticker in the process, so it can show creations in a scene that
  // is not active yet. frames belongs to one instance.
  static inline int created = 0;
  int frames = 0;
  static void Describe(engine::TypeBuilder<Ticker>&) {}

 protected:
  void OnCreate() override { ++created; }
  void OnUpdate() override { ++frames; }
};

// TempAssets has to stay the first base: bases are built in the order listed, and the EngineTest
// constructor is given the path of dir, which must exist by then.
class SceneLoadTest : public testing_support::TempAssets, public testing_support::EngineTest {
 protected:
  SceneLoadTest() : EngineTest(dir.path().string()) {
    // Both scene files name the Ticker type, so it is registered before a scene is loaded. The
    // static count outlives a test, hence the reset to zero.
    engine::Registry::Global().Add<Ticker>("Ticker");
    Ticker::created = 0;
    Write("project.json", R"({"buildScenes": ["Menu", "Track"], "layers": ["Default"]})");
    Write("scenes/Menu.json", R"({"objects": [{"name": "Menu", "components": [{"type": "Ticker"}]}]})");
    // Big enough to take several frames: a thousand objects, each with a ticker.
    std::string objects;
    for (int k = 0; k < 1000; ++k) {
      // The comma goes before each object but the first, which keeps the JSON array valid.
      objects += std::string(k ? "," : "") + R"({"name": "Post )" + std::to_string(k) +
                 R"(", "components": [{"type": "Ticker"}]})";
    }
    Write("scenes/Track.json", R"({"objects": [)" + objects + "]}");
    engine().resources().LoadProjectFile();
    engine().LoadScene("Menu");
  }
};

TEST_F(SceneLoadTest, TheActiveSceneRunsOnUntilTheNewOneIsBuiltWhole) {
  const Ticker* menu = scene().Find("Menu")->GetComponent<Ticker>();
  // Taken once the menu's own ticker exists, so the later difference of 1000 comes from Track
  // alone.
  const int createdBefore = Ticker::created;
  const std::shared_ptr<const SceneLoad> load = engine::Scenes::LoadInBackground("Track");
  std::vector<float> progress;
  int menuFrames = 0;
  // The cap of 100 frames turns a load that never finishes into a failed assertion instead of a
  // hang.
  while (!load->isDone() && progress.size() < 100) {
    progress.push_back(load->progress());
    // Copied before the frame runs, because that frame may swap the menu out and leave the pointer
    // dangling.
    menuFrames = menu->frames;
    RunFrames(1);
    if (!load->isDone()) {
      EXPECT_EQ(scene().name(), "Menu");
      // Nothing of the new scene is created until the swap.
      EXPECT_EQ(Ticker::created, createdBefore);
    }
  }
  ASSERT_TRUE(load->isDone());
  EXPECT_FALSE(load->failed());
  EXPECT_FLOAT_EQ(load->progress(), 1);
  EXPECT_EQ(scene().name(), "Track");
  EXPECT_EQ(scene().buildIndex(), 1);
  EXPECT_EQ(Ticker::created, createdBefore + 1000);
  EXPECT_GE(progress.size(), 5u) << "built in one go";
  // The last copy was made before the last frame, so 5 progress entries vouch for only 4 menu
  // frames.
  EXPECT_GE(menuFrames, static_cast<int>(progress.size()) - 1) << "the menu stood still while it loaded";
  for (size_t k = 1; k < progress.size(); ++k) EXPECT_LE(progress[k - 1], progress[k]);
  EXPECT_LT(progress.front(), progress.back());
}

TEST_F(SceneLoadTest, ASceneThatCannotLoadIsGivenUpAndTheActiveOneStays) {
  Write("scenes/Broken.json", R"({"objects": [{"name": "A", "components": [{"type": "NoSuchThing"}]}]})");
  // Nowhere has no scene file, while Broken has one that names an unregistered component.
  for (const char* name : {"Nowhere", "Broken"}) {
    log.Clear();
    const auto load = engine::Scenes::LoadInBackground(name);
    RunFrames(5);
    EXPECT_TRUE(load->isDone()) << name;
    EXPECT_TRUE(load->failed()) << name;
    EXPECT_EQ(scene().name(), "Menu") << name;
    EXPECT_EQ(log.Lines().size(), 1u) << name;
  }
}

TEST_F(SceneLoadTest, ALaterLoadReplacesOneInTheBackground) {
  const auto first = engine::Scenes::LoadInBackground("Track");
  RunFrames(1);
  engine::Scenes::Load("Menu");
  // Checked before another frame runs: Load must give up the pending one at once.
  EXPECT_TRUE(first->isDone());
  EXPECT_TRUE(first->failed());
  RunFrames(10);
  EXPECT_EQ(scene().name(), "Menu");
  // Only Track holds a "Post 0", so finding it would mean the abandoned load was still swapped in.
  EXPECT_EQ(scene().Find("Post 0"), nullptr);

  const auto second = engine::Scenes::LoadInBackground("Track");
  const auto third = engine::Scenes::LoadInBackground("Menu");
  // Starting a background load also gives up the one before it, again without waiting for a frame.
  EXPECT_TRUE(second->failed());
  RunFrames(10);
  EXPECT_TRUE(third->isDone());
  EXPECT_FALSE(third->failed());
  EXPECT_EQ(scene().Find("Post 0"), nullptr);
}

}  // namespace
