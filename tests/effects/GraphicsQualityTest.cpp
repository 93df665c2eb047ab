/*
 * Checks how the stored GraphicLevel turns into engine quality settings, and what those settings
 * do to a loaded race scene. The first test adds the component for each stored value and then
 * compares the three levels with each other. The second stores a level, loads the scene and counts
 * the scenery shown and the ponds that want reflections; it applies no settings itself, so the
 * scene has to pick up the level on its own.
 */
#include <gtest/gtest.h>

#include <string>

#include "effects/GraphicsQuality.h"
#include "effects/Reflection.h"
#include "engine/render/Graphics.h"
#include "engine/render/MeshScatter.h"
#include "support/GameTest.h"

namespace {

class GraphicsQualityTest : public testing_support::GameTest {};

TEST_F(GraphicsQualityTest, EachLevelGivesUpShadowsAndSceneryStepByStep) {
  struct Case {
    bool stored;
    int value;
    int level;
    bool warned;
  };
  // The case with nothing stored has to come first, because the preference set by a later case
  // stays for the rest of the test. Values outside 0..2 go to the nearest level: 9 to High, -4 to
  // Low.
  const Case cases[] = {{false, 0, GraphicsQuality::High, false}, {true, 0, GraphicsQuality::Low, false},
                        {true, 1, GraphicsQuality::Medium, false}, {true, 2, GraphicsQuality::High, false},
                        {true, 9, GraphicsQuality::High, true},    {true, -4, GraphicsQuality::Low, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored ? std::to_string(c.value) : "none stored");
    if (c.stored) prefs().SetInt("GraphicLevel", c.value);
    log.Clear();
    Create("Graphics")->AddComponent<GraphicsQuality>();
    EXPECT_EQ(GraphicsQuality::StoredLevel(), c.level);
    EXPECT_EQ(engine::Graphics::quality(), GraphicsQuality::SettingsFor(c.level));
    // Counted after both the component and StoredLevel have read the value, so a bad value may be
    // reported only once.
    EXPECT_EQ(log.StartingWith("Stored GraphicLevel").size(), c.warned ? 1u : 0u);
  }

  const engine::QualitySettings low = GraphicsQuality::SettingsFor(GraphicsQuality::Low);
  const engine::QualitySettings medium = GraphicsQuality::SettingsFor(GraphicsQuality::Medium);
  const engine::QualitySettings high = GraphicsQuality::SettingsFor(GraphicsQuality::High);
  EXPECT_FALSE(low.shadows);
  EXPECT_TRUE(medium.shadows);
  EXPECT_LT(medium.shadowMapSize, high.shadowMapSize);
  EXPECT_LT(medium.shadowDistance, high.shadowDistance);
  EXPECT_TRUE(high.softShadows);
  EXPECT_LT(low.sceneryDensity, medium.sceneryDensity);
  EXPECT_LT(medium.sceneryDensity, high.sceneryDensity);
  EXPECT_EQ(high, engine::QualitySettings{}) << "High draws the scene as it was made";
}

TEST_F(GraphicsQualityTest, TheRaceSceneDrawsWhatTheStoredLevelAllows) {
  int previousShown = 0;
  // The levels must rise, since each has to show more than the one before; starting from 0, the
  // lowest must still show something.
  for (const int level : {0, 1, 2}) {
    SCOPED_TRACE(level);
    prefs().SetInt("GraphicLevel", level);
    engine().LoadScene("GamePlay 1");
    RunFrames(2);
    EXPECT_EQ(engine::Graphics::quality(), GraphicsQuality::SettingsFor(level));
    int shown = 0, placed = 0;
    for (const engine::MeshScatter* scatter : scene().FindComponents<engine::MeshScatter>()) {
      shown += scatter->shownCount();
      placed += static_cast<int>(scatter->placements.size());
    }
    ASSERT_GT(placed, 0) << "the active layout has its scenery";
    EXPECT_GT(shown, previousShown);
    if (level == 2) EXPECT_EQ(shown, placed);
    if (level == 0) EXPECT_LT(shown, placed * 3 / 5) << "a weak phone draws well under two thirds of it";
    previousShown = shown;
    const auto ponds = scene().FindComponents<Reflection>();
    ASSERT_FALSE(ponds.empty());
    for (const Reflection* pond : ponds) EXPECT_EQ(pond->ReflectionsWanted(), level >= 1);
  }
}

}  // namespace
