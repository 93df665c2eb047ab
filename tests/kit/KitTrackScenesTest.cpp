// The kit's tracks: each is the race scene with one layout, raced there whatever the race type.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <utility>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Button.h"
#include "frontend/GlobalScripts.h"
#include "kit/MenuManager.h"
#include "race/RaceManager.h"
#include "race/Statistics.h"
#include "support/GameTest.h"

namespace {

using Json = nlohmann::json;

Json Read(const std::string& scene) {
  std::ifstream in(std::string(OMNIBUS_TEST_ASSETS) + "/scenes/" + scene + ".json");
  return Json::parse(in);
}

void ForEachComponent(Json& entry, const std::function<void(Json&)>& visit) {
  if (entry.contains("components")) {
    for (Json& component : entry["components"]) visit(component);
  }
  if (entry.contains("children")) {
    for (Json& child : entry["children"]) ForEachComponent(child, visit);
  }
}

const char* const kLayouts[] = {"Speedway", "Harbour", "Airfield", "Canyon"};

TEST(KitTrackScenesTest, EachTrackIsTheRaceSceneWithItsOneLayout) {
  const Json race = Read("GamePlay 1");
  for (const std::string layout : kLayouts) {
    // What the race scene is with only this layout, leading back to the kit menu.
    Json expected = race;
    for (Json& entry : expected["objects"]) {
      if (entry["name"] == "Layouts") {
        Json kept = Json::array();
        for (const Json& child : entry["children"]) {
          if (child["name"] == layout) kept.push_back(child);
        }
        entry["children"] = kept;
      }
      ForEachComponent(entry, [&](Json& component) {
        if (component["type"] == "MyGameManager") {
          for (const auto& [field, part] : {std::pair{"Vexa_Points", "Checkpoints"}, {"Vexa_Paths", "Path"},
                                            {"Vexa_triggers", "Triggers"}, {"Vexa_Tracks", "Track"}}) {
            for (Json& path : component[field]) path = "Layouts/" + layout + "/" + part;
          }
          component["homeScene"] = "KitMenu";
          component["restartScene"] = "Kit " + layout;
          component["coinsOnResults"] = false;  // the kit's menu spends the race's own currency
        }
        if (component["type"] == "RaceUI") component["menuScene"] = "KitMenu";
        // The results lead back to the kit menu, not into the front end's outcome screens.
        if (component["type"] == "Button" && component.contains("onClick")) {
          for (Json& call : component["onClick"]) {
            if (call["method"] == "Nexton_RaceComplete") call = {{"target", "HUD"}, {"component", "RaceUI"}, {"method", "Exit"}};
          }
        }
      });
    }
    EXPECT_TRUE(Read("Kit " + layout) == expected)
        << "Kit " << layout << " is not the race scene of today: run tools/kit/make_kit_scenes.py";
  }
}

// A win on a kit track is paid in the kit's own currency at the line (the race's rewards); the
// results' CONTINUE leads back to the kit menu and leaves the front end's coins, its level
// ladder and its mode screen alone.
class KitTrackOutcomeTest : public testing_support::GameTest {};

TEST_F(KitTrackOutcomeTest, AWinLeadsBackToTheKitMenuAndLeavesTheFrontEndsCoinsAndLevelsAlone) {
  prefs().SetString("RaceType", "Circuit");
  prefs().SetInt("Total_Currency", 50);
  prefs().SetInt("Mission1", 1);
  GlobalScripts::CurrLevelIndex = 0;
  engine().LoadScene("Kit Speedway");
  SetFrameTime(0.02f);
  RunFrames(2);
  RaceManager& race = *RaceManager::instance;
  Statistics* player = scene().FindWithTag("Player")->GetComponent<Statistics>();
  player->rank = 1;
  race.raceCompleted = true;
  race.resultFinal = true;
  race.finalRank = 1;
  race.SwitchRaceState(RaceManager::RaceState::Complete);
  RunFrames(1);
  engine::SceneObject* next = scene().FindPath("HUD/Race Complete Panel/Continue Button");
  ASSERT_NE(next, nullptr);
  ASSERT_TRUE(next->activeInHierarchy());
  next->GetComponent<engine::ui::Button>()->Click();
  RunSeconds(4);
  EXPECT_EQ(scene().name(), "KitMenu");
  EXPECT_EQ(prefs().GetInt("Total_Currency"), 50);
  EXPECT_EQ(prefs().GetInt("Mission1"), 1);
  EXPECT_EQ(GlobalScripts::CurrLevelIndex, 0);
  EXPECT_EQ(log.Count("Player Rank : 1"), 0);
}

struct Track {
  const char* layout;
  RaceManager::RaceType raceType;
};

class KitTrackRaceTest : public testing_support::GameTest, public ::testing::WithParamInterface<Track> {};

TEST_P(KitTrackRaceTest, TheRaceRunsOnTheTracksOwnLayoutWhateverItsType) {
  const Track track = GetParam();
  prefs().SetString("RaceType", MenuManager::RaceTypeName(track.raceType));
  engine().LoadScene(std::string("Kit ") + track.layout);
  RunFrames(2);
  const RaceManager& race = *RaceManager::instance;
  EXPECT_EQ(race._raceType, track.raceType);
  ASSERT_TRUE(race.pathContainer);
  EXPECT_EQ(race.pathContainer->name, "Path");
  EXPECT_EQ(race.pathContainer->parent()->name, track.layout);
  EXPECT_TRUE(race.pathContainer->activeInHierarchy());
}

INSTANTIATE_TEST_SUITE_P(Tracks, KitTrackRaceTest,
                         ::testing::Values(Track{"Speedway", RaceManager::RaceType::Drift},
                                           Track{"Harbour", RaceManager::RaceType::Circuit},
                                           Track{"Airfield", RaceManager::RaceType::LapKnockout},
                                           Track{"Canyon", RaceManager::RaceType::TimeTrial}),
                         [](const auto& info) { return std::string(info.param.layout); });

}  // namespace
