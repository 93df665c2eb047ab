// The splash scenes' waits, the shine sweeping over a menu picture and the bus stats bars.

#include <gtest/gtest.h>

#include "engine/core/Time.h"
#include "engine/render/Material.h"
#include "engine/ui/Image.h"
#include "frontend/MenuSceneTest.h"
#include "frontend/ShiningItem.h"
#include "frontend/SpecsFiller.h"

namespace {

class MenuEffectsTest : public menu_test::MenuSceneTest {};

TEST_F(MenuEffectsTest, TheFirstSplashOpensTheMainMenuAfterFiveSeconds) {
  Open("Splash", 1);
  RunSeconds(4.9);
  EXPECT_EQ(scene().name(), "Splash");
  RunSeconds(0.2);
  EXPECT_EQ(scene().name(), "MainMenu");  // build index 1
  EXPECT_EQ(engine().resources().buildScenes()[1], "MainMenu");
}

TEST_F(MenuEffectsTest, TheLoadingSplashOpensTheMainMenuAfterSevenSeconds) {
  Open("Loading", 1);
  RunSeconds(6.9);
  EXPECT_EQ(scene().name(), "Loading");
  RunSeconds(0.2);
  EXPECT_EQ(scene().name(), "MainMenu");
}

TEST_F(MenuEffectsTest, TheShineSweepsFromMinToMaxThenRestsAndSweepsAgain) {
  engine::SceneObject* picture = Create("Picture");
  picture->SetActive(false);  // as level data does: the fields are set before the sweep starts
  auto* image = picture->AddComponent<engine::ui::Image>();
  std::string error;
  image->material = engine::Material::FromJson({{"shader", "UI/Shine"}}, "Shine", error);
  ASSERT_TRUE(image->material) << error;
  const engine::Material* shared = image->material.get();
  auto* shine = picture->AddComponent<ShiningItem>();
  shine->Min = -0.5f;
  shine->Max = 1.5f;
  shine->shiningTime = 1;
  shine->width = 0.25f;
  picture->SetActive(true);
  RunSeconds(0.5);
  const engine::Material& own = *image->material;
  EXPECT_NE(&own, shared);  // the picture drives a copy of its own
  EXPECT_FLOAT_EQ(own.GetFloat("_Width"), 0.25f);
  EXPECT_NEAR(own.GetFloat("_TimeController"), 0.5f, 0.05f);
  RunSeconds(0.55);
  EXPECT_FLOAT_EQ(image->material->GetFloat("_TimeController"), 1.5f);  // clamped at the end
  RunSeconds(0.05);
  EXPECT_FLOAT_EQ(image->material->GetFloat("_TimeController"), 1.5f);  // resting past the end
  RunSeconds(0.15);
  EXPECT_FLOAT_EQ(image->material->GetFloat("_Width"), 0.25f);
  EXPECT_LT(image->material->GetFloat("_TimeController"), 0.0f);
  // Hidden, it stops; shown again, it starts over from Min.
  picture->SetActive(false);
  RunSeconds(0.5);
  picture->SetActive(true);
  RunFrames(1);
  EXPECT_LT(image->material->GetFloat("_TimeController"), -0.4f);
}

TEST_F(MenuEffectsTest, StatsBarsFillToTheirLimitsInUpToThreeSecondsAndEmptyWhenHidden) {
  engine::SceneObject* panel = Create("Stats");
  auto* filler = panel->AddComponent<SpecsFiller>();
  engine::ui::Image* bars[3];
  for (auto*& bar : bars) {
    bar = Create("Bar", panel)->AddComponent<engine::ui::Image>();
    bar->SetFillAmount(0);
  }
  filler->Speed = bars[0];
  filler->Braking = bars[1];
  filler->Handling = bars[2];
  filler->SpeedLimit = 1;
  filler->BrakeLimit = 0.5f;
  filler->HandleLimit = 0;
  RunSeconds(1.5);
  EXPECT_NEAR(bars[0]->fillAmount(), 0.5f, 0.02f);
  EXPECT_NEAR(bars[1]->fillAmount(), 0.5f, 0.02f);
  RunSeconds(2);
  EXPECT_FLOAT_EQ(bars[0]->fillAmount(), 1);
  EXPECT_LT(bars[1]->fillAmount(), 0.5f + 1.0f / 180 + 1e-4f);  // at most one frame's share past
  EXPECT_FLOAT_EQ(bars[2]->fillAmount(), 0);
  panel->SetActive(false);
  for (auto* bar : bars) EXPECT_FLOAT_EQ(bar->fillAmount(), 0);
}

}  // namespace
