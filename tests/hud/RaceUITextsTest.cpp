// What the race HUD shows while racing, per race type: position, lap or checkpoint counter,
// clocks, the best time, the wrong-way warning and the vehicle gauges.

#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <string>
#include <vector>

#include "engine/core/Time.h"
#include "engine/ui/TextMesh.h"
#include "hud/RaceUIScene.h"
#include "support/GameTest.h"
#include "vehicles/Car_Controller.h"

namespace {

using RaceType = RaceManager::RaceType;
using RaceState = RaceManager::RaceState;

// A HUD text as expected: "{t}" stands for any race time ("01:02:03"), "{h}" for two digits.
testing::AssertionResult Shows(const engine::ui::Text* element, const std::string& expected) {
  // Reports a missing element as a failed expectation instead of dereferencing null.
  if (!element) return testing::AssertionFailure() << "no element";
  std::string pattern;
  for (size_t k = 0; k < expected.size(); ++k) {
    // Near the end of the string compare() looks at the shorter tail, so this never reads past it.
    // The k += 2 below and the loop's own step together skip the three characters of the
    // placeholder.
    if (expected.compare(k, 3, "{t}") == 0) {
      pattern += "\\d\\d:\\d\\d:\\d\\d";
      k += 2;
    } else if (expected.compare(k, 3, "{h}") == 0) {
      pattern += "\\d\\d";
      k += 2;
    } else if (std::string("\\^$.|?*+()[]{}").find(expected[k]) != std::string::npos) {
      // Escapes characters that mean something in a regular expression; the "+" of "+ 1,500 Pts"
      // would otherwise be read as a repetition.
      pattern += std::string("\\") + expected[k];
    } else {
      pattern += expected[k];
    }
  }
  // The whole text has to match, not a part of it, so an expected "" passes for an empty text
  // alone.
  if (std::regex_match(element->text, std::regex(pattern))) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "shows \"" << element->text << "\", expected \"" << expected << "\"";
}

class RaceUITextsTest : public testing_support::GameTest {
 protected:
  RaceUITextsTest() { SetFrameTime(0.05f); }

  // Gives each case of a loop a clean start. Clearing the preferences keeps the best time stored
  // by one race type from showing up in the next, and resetting the struct drops its pointers into
  // the old scene. The scene's name also matters: the best time is stored under "BestTime"
  // followed by it.
  void FreshScene() {
    engine().NewScene("Test");
    prefs().DeleteAll();
    hud = {};
  }

  hud_test::HudScene hud;
};

TEST_F(RaceUITextsTest, EachRaceTypeShowsItsCountersAndClocks) {
  struct Texts {
    std::string rank, lap, current, total, previous, best;
  };
  struct Case {
    RaceType type;
    Texts firstLap;   // two seconds after the start
    Texts secondLap;  // just after the player's first lap
  };
  // Three racers where the type allows more than one: a faster coach ahead of the player, a
  // slower minibus behind. Two checkpoints a lap; every type stores the lap driven as the best.
  const Case cases[] = {
      {RaceType::Circuit,
       {"Pos 2/3", "Lap 1/3", "Current {t}", "Total {t}", "Last --:--:--", "Best --:--:--"},
       {"Pos 2/3", "Lap 2/3", "Current {t}", "Total {t}", "Last {t}", "Best {t}"}},
      // The player's lap as second to last knocks the minibus out: one racer fewer.
      {RaceType::LapKnockout,
       {"Pos 2/3", "Lap 1/2", "Current {t}", "Total {t}", "Last --:--:--", "Best --:--:--"},
       {"Pos 2/2", "Lap 2/2", "Current {t}", "Total {t}", "Last {t}", "Best {t}"}},
      {RaceType::TimeTrial,
       {"Pos 1/1", "Lap 1", "Current {t}", "Total {t}", "Last --:--:--", "Best --:--:--"},
       {"Pos 1/1", "Lap 2", "Current {t}", "Total {t}", "Last {t}", "Best {t}"}},
      {RaceType::SpeedTrap,
       {"Pos 2/3", "Lap 1/3", "Current {t}", "Total {t}", "Last --:--:--", "Best --:--:--"},
       {"Pos 2/3", "Lap 2/3", "Current {t}", "Total {t}", "Last {t}", "Best {t}"}},
      {RaceType::Checkpoints,
       {"Pos 2/3", "CP 0/6", "Time : {t}", "", "", "Best --:--:--"},
       {"Pos 2/3", "CP 2/6", "Time : {t}", "", "", "Best {t}"}},
      {RaceType::Elimination,
       {"Pos 2/3", "Lap 1/3", "Time : 00:28:{h}", "Total {t}", "Last --:--:--", "Best --:--:--"},
       {"Pos 2/3", "Lap 2/3", "Time : {t}", "Total {t}", "Last {t}", "Best {t}"}},
      {RaceType::Drift,
       {"", "Lap 1/3", "Time {t}", "Total {t}", "Last --:--:--", "Best --:--:--"},
       {"", "Lap 2/3", "Time {t}", "Total {t}", "Last {t}", "Best {t}"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("race type " + std::to_string(static_cast<int>(c.type)));
    FreshScene();
    hud.Build(scene(), 3, c.type, 2);
    // Two checkpoints a lap over three laps make the "CP 0/6" of the checkpoint race, and the
    // first lap's two give "CP 2/6".
    hud.race.AddCheckpoint(scene(), 100, Checkpoint::CheckpointType::TimeCheckpoint, 15);
    hud.race.AddCheckpoint(scene(), 250, Checkpoint::CheckpointType::TimeCheckpoint, 15);
    RunFrames(1);
    // The speeds fix the order: at 25, 20 and 15 the coach leads and the minibus trails, so the
    // player is second throughout.
    hud.race.AddDrivers(scene(), {{"Coach Driver", 25}, {"Player Bus Driver", 20}, {"Minibus Driver", 15}});
    Statistics* player = hud.Player(scene());
    ASSERT_NE(player, nullptr);
    if (c.type == RaceType::TimeTrial) player->GetComponent<race_test::RouteDriver>()->driveBeforeStart = true;
    ASSERT_TRUE(runner().RunUntil([&] { return hud.race.manager->raceStarted; }, 20));
    // The elimination clock counts down: two seconds after the start it reads 00:28, so this wait
    // and that expected text belong together.
    RunSeconds(2);

    auto expect = [&](const Texts& texts) {
      EXPECT_TRUE(Shows(hud.rank, texts.rank));
      EXPECT_TRUE(Shows(hud.lap, texts.lap));
      EXPECT_TRUE(Shows(hud.currentLapTime, texts.current));
      EXPECT_TRUE(Shows(hud.totalTime, texts.total));
      EXPECT_TRUE(Shows(hud.previousLapTime, texts.previous));
      EXPECT_TRUE(Shows(hud.bestLapTime, texts.best));
    };
    {
      SCOPED_TRACE("first lap");
      expect(c.firstLap);
    }
    ASSERT_TRUE(runner().RunUntil([&] { return player->lap == 2; }, 40));
    RunSeconds(0.6);  // positions are written every half second
    {
      SCOPED_TRACE("second lap");
      expect(c.secondLap);
    }
    // The clocks are the record's own strings, shown unchanged.
    if (hud.previousLapTime->text.rfind("Last ", 0) == 0 && player->prevLapTime != "") {
      EXPECT_EQ(hud.previousLapTime->text, "Last " + player->prevLapTime);
    }
    if (hud.bestLapTime->text != "Best --:--:--") {
      EXPECT_EQ(hud.bestLapTime->text, "Best " + prefs().GetString("BestTimeTest"));
    }
  }
}

TEST_F(RaceUITextsTest, TheBestTimeIsTheStoredOneOfThisScene) {
  hud.Build(scene(), 2, RaceType::Circuit, 1);
  // A time stored under another scene's name, which must not show up here.
  prefs().SetString("BestTimeOther", "00:40:00");
  RunSeconds(0.2);
  EXPECT_EQ(hud.bestLapTime->text, "Best --:--:--");
  // Read on every frame: a best stored by anyone shows at once.
  prefs().SetString("BestTimeTest", "01:02:03");
  RunFrames(1);
  EXPECT_EQ(hud.bestLapTime->text, "Best 01:02:03");
}

TEST_F(RaceUITextsTest, TheWrongWayWarningShowsExactlyWhileThePlayerGoesTheWrongWayDuringTheRace) {
  hud.Build(scene(), 2, RaceType::Circuit, 1);
  // Holds the race on the grid, so the flag can first be tried while the race is not running.
  hud.race.manager->showStartingGrid = true;
  RunFrames(2);
  Statistics* player = hud.Player(scene());
  ASSERT_NE(player, nullptr);
  // The flag is the record's; hold it still so the test sets it.
  player->SetEnabled(false);
  player->goingWrongway = true;
  RunFrames(1);
  EXPECT_EQ(hud.wrongwayText->text, "") << "no warning on the starting grid";

  hud.race.manager->SwitchRaceState(RaceState::Racing);
  RunFrames(1);
  EXPECT_EQ(hud.wrongwayText->text, "Wrong Way!");
  EXPECT_TRUE(hud.wrongwayImage->enabled());
  player->goingWrongway = false;
  RunFrames(1);
  EXPECT_EQ(hud.wrongwayText->text, "");
  // The warning's image is switched by its component, not by its object, so the enabled flag is
  // what has to be read.
  EXPECT_FALSE(hud.wrongwayImage->enabled());
}

TEST_F(RaceUITextsTest, GaugesShowSpeedWithItsUnitGearNitroAndTheNeedleAngle) {
  hud.Build(scene(), 2, RaceType::Circuit, 1);
  RunFrames(1);
  engine::SceneObject* vehicle = scene().FindWithTag("Player");
  ASSERT_NE(vehicle, nullptr);
  // The controller's readings are what the test sets, not what a drive would give.
  auto* car = vehicle->AddComponent<Car_Controller>();
  // Disabled so that its own update cannot overwrite the readings; the HUD is still expected to
  // show them.
  car->SetEnabled(false);
  // The HUD is given no reference to these two texts, and they are made after its first frame, so
  // it has to find them by their object names while running.
  auto* speed3D = Create("3DSpeedText")->AddComponent<engine::ui::TextMesh>();
  auto* gear3D = Create("3DGearText")->AddComponent<engine::ui::TextMesh>();
  // Gives the needle a turn about y, so the test can tell whether the HUD changes z alone.
  hud.needle->transform().SetLocalEulerAngles({0, 10, 0});

  struct Case {
    float speed;
    Car_Controller::SpeedUnit unit;
    std::string text;
    float needleAngle;  // on screen, counter-clockwise
  };
  // The needle's rotation is -20 + 240 * speed / 220 * 0.85, and its angle on screen is the
  // negative of that. Speed 0 gives 20; 129.41177 is half of full scale and gives -(120 - 20) =
  // -100. From about 258.8 the share is capped at one, so 258.9 and 400 both end at -(240 - 20) =
  // -220.
  const Case cases[] = {
      {0, Car_Controller::SpeedUnit::MPH, "0MPH", 20},
      {87, Car_Controller::SpeedUnit::KPH, "87KPH", -(-20 + 240 * 87 / 220.0f * 0.85f)},
      {129.41177f, Car_Controller::SpeedUnit::MPH, "129.41177MPH", -100},
      {258.9f, Car_Controller::SpeedUnit::KPH, "258.9KPH", -220},  // full scale from 220 / 0.85
      {400, Car_Controller::SpeedUnit::MPH, "400MPH", -220},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    car->currentSpeed = c.speed;
    car->_speedUnit = c.unit;
    car->currentGear = 3;
    car->nitroCapacity = 0.4f;
    RunFrames(1);
    EXPECT_EQ(hud.speed->text, c.text);
    EXPECT_EQ(hud.gear->text, "3");
    EXPECT_FLOAT_EQ(hud.nitroBar->fillAmount(), 0.4f);
    EXPECT_EQ(speed3D->text, c.text);
    EXPECT_EQ(gear3D->text, "3");
    EXPECT_NEAR(hud.hud->vehicleUI.needleRotation, -c.needleAngle, 1e-3);
    const engine::Vec3 angles = hud.needle->transform().localEulerAngles();
    // Angles a full turn apart count as equal: -220 may be read back as 140, and the remainder of
    // the difference, 360, is 0.
    EXPECT_NEAR(std::remainder(angles.z - c.needleAngle, 360.0f), 0, 1e-2);
    EXPECT_NEAR(std::remainder(angles.y - 10, 360.0f), 0, 1e-2) << "the other angles stay";
  }
}

TEST_F(RaceUITextsTest, WithoutAControllerTheNeedleRestsAndTheReadoutsKeepTheirText) {
  hud.Build(scene(), 2, RaceType::Circuit, 1);
  hud.speed->text = "--";
  RunSeconds(0.5);
  EXPECT_EQ(hud.speed->text, "--");
  // The resting angle is the one a speed of 0 gives.
  EXPECT_NEAR(std::remainder(hud.needle->transform().localEulerAngles().z - 20, 360.0f), 0, 1e-2);
}

TEST_F(RaceUITextsTest, DriftTextsShowPointsAndMultiplierOnlyWhileThereAreAny) {
  hud.Build(scene(), 1, RaceType::Drift, 1);
  // Only gold is changed, before the first frame; silver and bronze show what the race was built
  // with.
  hud.race.manager->goldDriftPoints = 12500;
  RunFrames(2);
  EXPECT_TRUE(hud.driftPanel->activeSelf());
  EXPECT_EQ(hud.goldPoints->text, "12,500");
  EXPECT_EQ(hud.silverPoints->text, "5,000");
  EXPECT_EQ(hud.bronzePoints->text, "1,000");
  DriftPointController* drift = hud.Player(scene())->GetComponent<DriftPointController>();
  ASSERT_NE(drift, nullptr);

  struct Case {
    float total, current;
    int multiplier;
    std::string totalText, currentText, multiplierText;
  };
  // Whether the current points and multiplier show depends on the value before rounding. 0.4 is
  // not zero, so it shows as "+ 0 Pts" with its multiplier, while a true 0 leaves both texts empty
  // even though the multiplier is 1. 1499.5 rounds up to 1,500.
  const Case cases[] = {
      {0, 0, 1, "0 Pts", "", ""},
      {1234567, 1499.5f, 2, "1,234,567 Pts", "+ 1,500 Pts", "x 2"},
      {800, 0.4f, 10, "800 Pts", "+ 0 Pts", "x 10"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.totalText);
    drift->totalDriftPoints = c.total;
    drift->currentDriftPoints = c.current;
    drift->driftMultiplier = c.multiplier;
    RunFrames(1);
    EXPECT_EQ(hud.totalDriftPoints->text, c.totalText);
    EXPECT_EQ(hud.currentDriftPoints->text, c.currentText);
    EXPECT_EQ(hud.driftMultiplier->text, c.multiplierText);
    // A drift race shows no position, so the rank stays empty whatever the points are.
    EXPECT_EQ(hud.rank->text, "");
  }
}

TEST_F(RaceUITextsTest, OnlyADriftRaceShowsTheDriftPanelAndItsResults) {
  for (const RaceType type : {RaceType::Circuit, RaceType::Drift}) {
    FreshScene();
    hud.Build(scene(), 2, type, 1);
    RunFrames(1);
    const bool drift = type == RaceType::Drift;
    EXPECT_EQ(hud.driftPanel->activeSelf(), drift);
    // Reads the panels' own flags, which are already set while the race is on, before the results
    // are due.
    EXPECT_EQ(hud.driftResultsPanel->activeSelf(), drift);
    EXPECT_EQ(hud.resultsPanel->activeSelf(), !drift);
    EXPECT_EQ(hud.goldPoints->text, drift ? "10,000" : "");
  }
}

TEST_F(RaceUITextsTest, TheFormatsRoundAndGroupAsShown) {
  struct Case {
    float value;
    const char* n0;
    const char* number;
  };
  // FormatN0 rounds to a whole number with halves going away from zero, so 2.5 gives 3 where
  // rounding to even would give 2, then groups by thousands: -1234.6 becomes -1,235. FormatNumber
  // does neither and keeps the decimals.
  const Case cases[] = {{0, "0", "0"},         {999.5f, "1,000", "999.5"},      {1000, "1,000", "1000"},
                        {-1234.6f, "-1,235", "-1234.6"}, {12500, "12,500", "12500"}, {2.5f, "3", "2.5"}};
  for (const Case& c : cases) {
    EXPECT_EQ(RaceUI::FormatN0(c.value), c.n0) << c.value;
    EXPECT_EQ(RaceUI::FormatNumber(c.value), c.number) << c.value;
  }
}

}  // namespace
