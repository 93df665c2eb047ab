// The HUD of the shipped race scene: every element wired, the race texts on it, and the
// layout inside the screen without its zones running into each other on phone and tablet.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "cameras/CameraManager.h"
#include "engine/core/Layers.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/Texture.h"
#include "engine/core/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UILayout.h"
#include "hud/RaceUI.h"
#include "race/RaceManager.h"
#include "support/GameTest.h"

namespace {

using engine::ui::Rect;

// Loads the shipped scene itself instead of building one, so these tests check the scene's own
// wiring as well as the HUD's code. Frames are a fixed 0.02 seconds, fifty to a second. The name
// is stored before the scene loads, and the standings test later finds the player's row by that
// same "Alex".
class RaceUISceneTest : public testing_support::GameTest {
 protected:
  RaceUISceneTest() {
    SetFrameTime(0.02f);
    prefs().SetString("uname", "Alex");
    engine().LoadScene("GamePlay 1");
  }
  // Looks the singleton up on each call, so after a reload it gives the new scene's HUD. It
  // dereferences without a check: assert RaceUI::instance first where it may be missing, and keep
  // no reference across a reload.
  RaceUI& hud() { return *RaceUI::instance; }
};

// Reduces references of one element type to name and set-or-not pairs, so that objects, texts and
// images can all go into one list. The caller has to name T, because nested braces give the
// compiler nothing to deduce it from.
template <class T>
std::vector<std::pair<std::string, bool>> Wired(std::initializer_list<std::pair<const char*, const engine::Ref<T>*>> refs) {
  std::vector<std::pair<std::string, bool>> out;
  for (const auto& [name, ref] : refs) out.emplace_back(name, static_cast<bool>(*ref));
  return out;
}

TEST_F(RaceUISceneTest, EveryElementOfTheHudIsWired) {
  // Has to stop the test here, since hud() on the next line dereferences the instance.
  ASSERT_TRUE(RaceUI::instance);
  const RaceUI& h = hud();
  std::vector<std::pair<std::string, bool>> wired;
  auto add = [&](auto list) { wired.insert(wired.end(), list.begin(), list.end()); };
  add(Wired<engine::SceneObject>({{"startingGridPanel", &h.startingGridPanel}, {"racePanel", &h.racePanel},
                                  {"pausePanel", &h.pausePanel}, {"failRacePanel", &h.failRacePanel},
                                  {"raceCompletePanel", &h.raceCompletePanel}, {"raceResultsPanel", &h.raceResultsPanel},
                                  {"driftResultsPanel", &h.driftResultsPanel}, {"replayPanel", &h.replayPanel},
                                  {"driftPanel", &h.driftUI.driftPanel}, {"needle", &h.vehicleUI.needle}}));
  add(Wired<engine::ui::Text>(
      {{"rank", &h.racingUI.rank}, {"lap", &h.racingUI.lap}, {"currentLapTime", &h.racingUI.currentLapTime},
       {"previousLapTime", &h.racingUI.previousLapTime}, {"bestLapTime", &h.racingUI.bestLapTime},
       {"totalTime", &h.racingUI.totalTime}, {"countdown", &h.racingUI.countdown}, {"raceInfo", &h.racingUI.raceInfo},
       {"finishedText", &h.racingUI.finishedText}, {"wrongwayText", &h.racingUI.wrongwayText},
       {"totalDriftPoints", &h.driftUI.totalDriftPoints}, {"currentDriftPoints", &h.driftUI.currentDriftPoints},
       {"driftMultiplier", &h.driftUI.driftMultiplier}, {"driftStatus", &h.driftUI.driftStatus},
       {"goldPoints", &h.driftUI.goldPoints}, {"silverPoints", &h.driftUI.silverPoints},
       {"bronzePoints", &h.driftUI.bronzePoints}, {"currentSpeed", &h.vehicleUI.currentSpeed},
       {"currentGear", &h.vehicleUI.currentGear}, {"failTitle", &h.failTitle}, {"failReason", &h.failReason},
       {"totalPoints", &h.driftResults.totalPoints}, {"driftRaceTime", &h.driftResults.driftRaceTime},
       {"bestDrift", &h.driftResults.bestDrift}, {"longestDrift", &h.driftResults.longestDrift},
       {"rewardCurrency", &h.rewardTexts.rewardCurrency}, {"rewardVehicle", &h.rewardTexts.rewardVehicle},
       {"rewardTrack", &h.rewardTexts.rewardTrack}}));
  add(Wired<engine::ui::Image>({{"wrongwayImage", &h.racingUI.wrongwayImage}, {"nitroBar", &h.vehicleUI.nitroBar},
                                {"gold", &h.driftResults.gold}, {"silver", &h.driftResults.silver},
                                {"bronze", &h.driftResults.bronze}, {"progressBar", &h.progressBar},
                                {"screenFade", &h.screenFade}}));
  // An expectation rather than an assertion, so one run names every element that is not wired
  // instead of stopping at the first.
  for (const auto& [name, ok] : wired) EXPECT_TRUE(ok) << name;

  // One row per grid position in every racer list, each with the texts its list writes.
  const std::pair<const char*, const std::vector<RaceUI::RacerInfoUI>*> lists[] = {
      {"startingGrid", &h.startingGrid}, {"inRaceStandings", &h.racingUI.inRaceStandings}, {"raceResults", &h.raceResults}};
  for (const auto& [name, rows] : lists) {
    // Eight is the number of rows the scene provides, not the number of racers: the race below has
    // six and leaves two standings rows hidden.
    EXPECT_EQ(rows->size(), 8u) << name;
    for (const RaceUI::RacerInfoUI& row : *rows) EXPECT_TRUE(row.position && row.name) << name;
  }
  // The results list writes three more texts per row than the other two lists, so its rows need
  // these wired as well.
  for (const RaceUI::RacerInfoUI& row : h.raceResults) {
    EXPECT_TRUE(row.vehicleName && row.bestLapTime && row.totalTime);
  }
}

TEST_F(RaceUISceneTest, ARaceShowsPositionLapClocksAndStandingsOnTheSceneHud) {
  const RaceUI& h = hud();
  RunFrames(1);
  EXPECT_EQ(h.screenFade->color.a, 1.0f) << "the race fades in from black";
  ASSERT_TRUE(runner().RunUntil([] { return RaceManager::instance->raceStarted; }, 20));
  RunSeconds(1);
  // Accepts values below zero, because the last step of a fade may carry the alpha past it.
  EXPECT_LE(h.screenFade->color.a, 0.0f);
  const std::string rank = h.racingUI.rank->text;
  // "Pos 4/6" has seven characters: "Pos " fills 0 to 3, the digit is at 4 and "/6" starts at 5.
  // The digit itself is left open, as the place depends on how the race has gone so far.
  EXPECT_TRUE(rank.size() == 7 && rank.rfind("Pos ", 0) == 0 && rank.substr(5) == "/6") << rank;
  EXPECT_EQ(h.racingUI.lap->text, "Lap 1/3");
  EXPECT_EQ(h.racingUI.previousLapTime->text, "Last --:--:--");
  EXPECT_EQ(h.racingUI.bestLapTime->text, "Best --:--:--");
  // One second into the race the first pair of digits is still 00 and the second still below ten,
  // so the fixed prefix ends after the first digit of the second pair.
  EXPECT_EQ(h.racingUI.currentLapTime->text.rfind("Current 00:0", 0), 0u) << h.racingUI.currentLapTime->text;
  const std::string speed = h.vehicleUI.currentSpeed->text;
  EXPECT_TRUE(speed.ends_with("MPH") || speed.ends_with("KPH")) << speed;

  // Six racers: six standings rows, the player's among them in its colour.
  int shown = 0, players = 0;
  for (const RaceUI::RacerInfoUI& row : h.racingUI.inRaceStandings) {
    // A row is hidden through the object that holds its texts, so the parent's flag is the one to
    // read; the text's own flag would not tell.
    if (!row.position->object().parent()->activeSelf()) continue;
    ++shown;
    EXPECT_FALSE(row.name->text.empty());
    if (row.name->text == "Alex") {
      ++players;
      EXPECT_EQ(row.name->color, h.racingUI.playerColor);
    }
  }
  EXPECT_EQ(shown, 6);
  // Exactly one row may carry the player's name: zero means the player is missing from the
  // standings, two that a row was written twice.
  EXPECT_EQ(players, 1);
}

TEST_F(RaceUISceneTest, TheMinimapInsetShowsTheOverheadCameraOverThePlayerExactlyWhileRacing) {
  const CameraManager& cameras = *CameraManager::instance;
  ASSERT_TRUE(cameras.minimapCamera);
  const engine::Camera& minimap = *cameras.minimapCamera;
  ASSERT_TRUE(minimap.targetTexture);
  EXPECT_TRUE(minimap.orthographic);
  // The inset shows the very texture the camera draws into.
  const engine::SceneObject* inset = scene().FindPath("HUD/Race Panel/Minimap/Map");
  ASSERT_NE(inset, nullptr);
  EXPECT_EQ(engine::Texture::Load(inset->GetComponent<engine::ui::Image>()->sprite), minimap.targetTexture);
  // The map markers are drawn on the minimap only.
  const int mapLayer = 1 << engine::Layers::NameToLayer("Minimap");
  EXPECT_NE(minimap.cullingMask & mapLayer, 0);
  for (const auto& camera : {cameras.playerCamera, cameras.startingGridCamera, cameras.cinematicCamera}) {
    ASSERT_TRUE(camera);
    // If one of these cameras had the bit set, the map markers would appear in the race view
    // itself.
    EXPECT_EQ(camera->cullingMask & mapLayer, 0) << camera->object().name;
  }

  ASSERT_TRUE(runner().RunUntil([] { return RaceManager::instance->raceStarted; }, 20));
  RunSeconds(3);
  EXPECT_TRUE(minimap.enabled());
  EXPECT_TRUE(inset->activeInHierarchy());
  const engine::SceneObject* player = scene().FindWithTag("Player");
  ASSERT_NE(player, nullptr);
  const engine::Vec3 above = minimap.transform().position(), bus = player->transform().position();
  EXPECT_NEAR(above.x, bus.x, 0.01f);
  EXPECT_NEAR(above.z, bus.z, 0.01f);
  EXPECT_GT(above.y, bus.y + 50);
  // The forward vector has length one, so a y below -0.99 means the camera points within about 8
  // degrees of straight down.
  EXPECT_LT(minimap.transform().forward().y, -0.99f) << "looking straight down";
  // The way ahead is up on the map.
  const engine::Vec3 up = minimap.transform().up(), ahead = player->transform().forward();
  // Dropping y lays both directions on the ground, and normalizing makes their dot product the
  // cosine of the angle between them; above 0.99 they differ by less than about 8 degrees. A
  // camera looking straight down has a nearly level up vector, so little of its length is lost.
  EXPECT_GT(glm::dot(glm::normalize(engine::Vec3(up.x, 0, up.z)), glm::normalize(engine::Vec3(ahead.x, 0, ahead.z))), 0.99f);

  // The same call pauses and, made again below, resumes. The camera and its inset are checked as a
  // pair, since one without the other would leave a stale picture on the HUD or draw a map nobody
  // sees.
  hud().PauseResume();
  RunFrames(1);
  EXPECT_FALSE(minimap.enabled());
  EXPECT_FALSE(inset->activeInHierarchy());
  hud().PauseResume();
  RunFrames(1);
  EXPECT_TRUE(minimap.enabled());
  EXPECT_TRUE(inset->activeInHierarchy());
}

TEST_F(RaceUISceneTest, RestartFromThePauseScreenReloadsTheRaceAfterAFadeToBlack) {
  ASSERT_TRUE(runner().RunUntil([] { return RaceManager::instance && RaceManager::instance->_raceState == RaceManager::RaceState::Racing; }, 5));
  RunSeconds(2);
  RaceUI* before = RaceUI::instance.get();
  // Two handles to the same HUD: the raw pointer is for calling it, the Ref turns false once the
  // object is destroyed. The raw pointer must not be used after the reload, which is why the check
  // of `old` comes before each stage's other checks.
  const engine::Ref<RaceUI> old = before;
  before->PauseResume();
  ASSERT_TRUE(before->pausePanel->activeSelf());
  // The pause screen's restart button, as a finger would press it.
  engine::SceneObject* button = scene().FindPath("HUD/Pause Panel/Restart Button");
  ASSERT_NE(button, nullptr);
  // Goes through the button's own click event, so the test also fails if the scene's button is not
  // bound to the restart.
  button->GetComponent<engine::ui::Button>()->onClick.Invoke();
  RunSeconds(0.5);
  ASSERT_TRUE(old) << "still fading out";
  // Half a second after the press the screen is well on its way to black but the old scene still
  // stands; by 1.2 seconds in all, the new one must have replaced it.
  EXPECT_GT(before->screenFade->color.a, 0.3f);
  RunSeconds(0.7);
  EXPECT_FALSE(old) << "the old scene is gone";
  ASSERT_TRUE(RaceUI::instance);
  EXPECT_EQ(scene().name(), "GamePlay 1");
  // The restart was pressed while paused, and a time scale left over from the pause would hold up
  // the reloaded race.
  EXPECT_EQ(engine::Time::timeScale(), 1.0f);
  // The name and the live HUD alone would not show a load that was refused, so the log is checked
  // for the message of that case too.
  EXPECT_EQ(log.Count("No scene named 'GamePlay 1' to load; the race stays on screen."), 0);
}

// Every way out of the win and loss screens loads a scene, which takes a moment: the loading
// card takes the screen's place in the frame the button is pressed, so it is what shows while
// the next scene loads.
TEST_F(RaceUISceneTest, TheOutcomeScreensButtonsPutUpTheLoadingCardAsTheyLeave) {
  RunFrames(2);
  engine::SceneObject* loading = scene().FindPath("HUD/Loading Panel");
  ASSERT_NE(loading, nullptr);
  const std::pair<const char*, const char*> buttons[] = {
      {"Success Panel", "Home Button"}, {"Success Panel", "Restart Button"}, {"Success Panel", "Next Button"},
      {"Fail Panel", "Home Button"},    {"Fail Panel", "Restart Button"}};
  for (const auto& [panelName, buttonName] : buttons) {
    SCOPED_TRACE(std::string(panelName) + "/" + buttonName);
    engine::SceneObject* panel = scene().FindPath(std::string("HUD/") + panelName);
    ASSERT_NE(panel, nullptr);
    // All five buttons are pressed in one scene, so each round first undoes what the previous
    // press did: its panel went off and the loading card came on.
    panel->SetActive(true);
    loading->SetActive(false);
    engine::SceneObject* button = scene().FindPath(std::string("HUD/") + panelName + "/" + buttonName);
    ASSERT_NE(button, nullptr);
    button->GetComponent<engine::ui::Button>()->onClick.Invoke();
    // No frame runs between the press and these checks, so they see what the click handler did by
    // itself, before a newly loaded scene could take over.
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_TRUE(loading->activeSelf());
  }
}

// Where an element is, in canvas units from the top-left corner, as the layout notes count.
struct Box {
  // Top is smaller than bottom here, because y counts downwards from the top edge.
  float left, top, right, bottom;
  // The comparisons are strict, so boxes that merely touch are apart: one ending at 100 and the
  // next starting at 100 do not overlap.
  bool Overlaps(const Box& o) const { return left < o.right && o.left < right && top < o.bottom && o.top < bottom; }
};

TEST_F(RaceUISceneTest, TheLayoutStaysOnScreenAndItsZonesApartOnPhonesAndTablets) {
  const RaceUI& h = hud();
  engine::SceneObject& root = h.object();
  struct Screen {
    float width, height;
  };
  // The shapes run from 4:3 on the tablet through 16:9 to 19.5:9 and 20:9 on long phones, so both
  // the narrowest and the widest layouts are covered.
  for (const Screen screen : {Screen{1280, 720}, Screen{2340, 1080}, Screen{1024, 768}, Screen{2400, 1080}}) {
    SCOPED_TRACE(std::to_string(static_cast<int>(screen.width)) + "x" + std::to_string(static_cast<int>(screen.height)));
    const engine::ui::Canvas& canvas = *root.GetComponent<engine::ui::Canvas>();
    const float scale = canvas.ScaleFactor(screen.width, screen.height);
    const engine::Vec2 units = canvas.SizeInUnits(screen.width, screen.height);
    auto box = [&](const engine::SceneObject& object) {
      const Rect r = engine::ui::UILayout::ScreenRect(object, screen.width, screen.height);
      // The screen rectangle is in pixels with y counted from the bottom, so this divides by the
      // scale and flips it. With a scale of 1.5 and a canvas 720 units high, y 930 and height 120
      // give a top of 720 - 1050 / 1.5 = 20 and a bottom of 720 - 930 / 1.5 = 100.
      return Box{r.x / scale, units.y - (r.y + r.height) / scale, (r.x + r.width) / scale, units.y - r.y / scale};
    };
    auto named = [&](const std::string& path) -> const engine::SceneObject& {
      const engine::SceneObject* found = scene().FindPath("HUD/" + path);
      EXPECT_NE(found, nullptr) << path;
      // Falls back to the root so the remaining checks can go on after a missing path. An overlap
      // reported next to such a failure may come from the root's own box.
      return found ? *found : root;
    };

    for (engine::SceneObject* object : root.Descendants(true)) {
      if (!object->GetComponent<engine::ui::RectTransform>()) continue;
      const std::string path = object->name;
      // The driving controls lay themselves out.
      bool controls = false;
      // The walk starts at the object itself and goes up to the root, so the controls' container
      // is skipped along with everything below it.
      for (const engine::SceneObject* up = object; up; up = up->parent()) controls |= up->name == "Mobile Controls";
      if (controls) continue;
      const Box b = box(*object);
      // Half a unit of slack on each side absorbs rounding in the scale.
      EXPECT_GE(b.left, -0.5f) << path;
      EXPECT_GE(b.top, -0.5f) << path;
      EXPECT_LE(b.right, units.x + 0.5f) << path;
      EXPECT_LE(b.bottom, units.y + 0.5f) << path;
    }

    // Elements within one group may overlap, as the nitro bar does inside the speedometer;
    // elements of different groups may not. The clock and gauge checks at the end pick their
    // groups by index, 2 and 3, so a group added or moved here must keep those positions or change
    // them there.
    const std::vector<std::vector<std::string>> zones = {
        {"Race Panel/Rank", "Race Panel/Lap", "Race Panel/Standings", "Race Panel/Drift Panel/Total Drift Points",
         "Race Panel/Drift Panel/Drift Multiplier", "Race Panel/Drift Panel/Drift Status",
         "Race Panel/Drift Panel/Bronze Mark"},
        // The race's messages come once the race is on and the countdown's digits have cleared.
        {"Race Panel/Race Info", "Race Panel/Countdown"},
        {"Race Panel/Current Lap Time", "Race Panel/Previous Lap Time", "Race Panel/Best Lap Time", "Race Panel/Total Time"},
        {"Race Panel/Speedometer", "Race Panel/Speedometer/Nitro"},
        {"Race Panel/Wrong Way"},
        {"Race Panel/Minimap"}};
    auto apart = [&](const std::vector<std::vector<std::string>>& groups) {
      for (size_t a = 0; a < groups.size(); ++a) {
        // Starting at a + 1 compares each pair of groups once and never a group with itself: the
        // six HUD zones make 15 pairs.
        for (size_t b = a + 1; b < groups.size(); ++b) {
          for (const std::string& one : groups[a]) {
            for (const std::string& other : groups[b]) {
              EXPECT_FALSE(box(named(one)).Overlaps(box(named(other)))) << one << " / " << other;
            }
          }
        }
      }
    };
    apart(zones);
    // The full-screen panels: lists, texts and buttons each in their own place.
    const std::string complete = "Race Complete Panel/";
    // The first and last results stand in for the list; the rows between them are not measured.
    apart({{complete + "Title"}, {complete + "Provisional"}, {complete + "Race Results/Header"}, {complete + "Race Results/Result 1", complete + "Race Results/Result 8"},
           {complete + "Reward Currency", complete + "Reward Vehicle", complete + "Reward Track"},
           {complete + "Restart Button", complete + "Replay Button", complete + "Continue Button"}});
    const std::string replay = "Replay Panel/";
    apart({{replay + "Title"}, {replay + "Progress Back"},
           {replay + "Rewind Button", replay + "Pause Button", replay + "Play Button", replay + "Fast Button",
            replay + "Faster Button", replay + "Restart Button"},
           {replay + "Camera Button", replay + "Exit Button"}});
    // The drift results are shown in place of the race results, so the two may occupy the same
    // area and are not compared with each other, just with the reward line below.
    apart({{complete + "Drift Results/Medal", complete + "Drift Results/Total Points", complete + "Drift Results/Longest Drift"},
           {complete + "Reward Currency"}});
    apart({{"Starting Grid Panel/Title"}, {"Starting Grid Panel/Grid Row 1", "Starting Grid Panel/Grid Row 8"},
           {"Starting Grid Panel/Start Button"}});
    apart({{"Pause Panel/Title"}, {"Pause Panel/Resume Button"}, {"Pause Panel/Restart Button"}, {"Pause Panel/Exit Button"}});
    apart({{"Knocked Out Panel/Fail Title"}, {"Knocked Out Panel/Fail Reason"}, {"Knocked Out Panel/Hint"},
           {"Knocked Out Panel/Restart Button", "Knocked Out Panel/Exit Button"}});
    // The driving controls of both layouts (buttons are their direct children) leave every
    // HUD zone free.
    for (const char* layout : {"Race Panel/Mobile Controls/Touch", "Race Panel/Mobile Controls/Tilt"}) {
      const engine::SceneObject* controls = scene().FindPath(std::string("HUD/") + layout);
      ASSERT_NE(controls, nullptr) << layout;
      // Without a minimum, an empty layout would pass, since the loops below would have nothing to
      // compare.
      EXPECT_GE(controls->children().size(), 4u) << layout;
      for (const engine::SceneObject* control : controls->children()) {
        if (!control->GetComponent<engine::ui::RectTransform>()) continue;
        for (const auto& zone : zones) {
          for (const std::string& element : zone) {
            EXPECT_FALSE(box(*control).Overlaps(box(named(element)))) << layout << "/" << control->name << " / " << element;
          }
        }
      }
    }
    // Clear of the pause button in the top-right corner and of the driving controls in the
    // bottom corners (110 and 380 / 400 units wide).
    for (const std::string& clock : zones[2]) EXPECT_LE(box(named(clock)).right, units.x - 110) << clock;
    for (const std::string& meter : zones[3]) {
      // Together with the next check this leaves the gauges a strip in the middle: from 380 to 880
      // on a canvas 1280 units wide.
      EXPECT_GE(box(named(meter)).left, 380.0f) << meter;
      EXPECT_LE(box(named(meter)).right, units.x - 400) << meter;
    }
  }
}

}  // namespace
