// The kit's tracks: each is the race scene with one layout, raced there whatever the race type.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <utility>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "kit/MenuManager.h"
#include "race/RaceManager.h"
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
      });
    }
    EXPECT_TRUE(Read("Kit " + layout) == expected)
        << "Kit " << layout << " is not the race scene of today: run tools/kit/make_kit_scenes.py";
  }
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
