// The shipped mode and level screen: picking a mode, the race settings, the level ladder of each
// mode with its stored counter repaired, the markers, the back button and the layout on phones.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/input/ScriptedInput.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/Text.h"
#include "engine/ui/UILayout.h"
#include "frontend/GlobalScripts.h"
#include "frontend/LevelSelection.h"
#include "frontend/ModesSelection.h"
#include "support/GameTest.h"

namespace {

using engine::SceneObject;

// Fixture for tests that load the shipped screen and drive its page scripts. A test calls Open()
// before it touches modes, and any preference or flag the screen should find on arrival has to be
// set before that call.
class ModesLevelsSceneTest : public testing_support::GameTest {
 protected:
  ModesLevelsSceneTest() { Reset(); }
  ~ModesLevelsSceneTest() override { Reset(); }
  // These fields are static, so they outlive a scene and a test. They are cleared both before and
  // after, because a leftover levelPageOnArrival would start the next test on the level page
  // instead of the modes.
  static void Reset() {
    ModesSelection::modenumber = 0;
    GlobalScripts::CurrLevelIndex = 0;
    GlobalScripts::levelPageOnArrival = false;
  }

  // Can be called again within a test to play a new visit. Each call looks modes up afresh, since
  // the earlier pointer belongs to the scene that was replaced.
  void Open() {
    engine().LoadScene("ModesLevelsSelection");
    RunFrames(1);
    modes = scene().FindPath("Menu Canvas/Mode Page")->GetComponent<ModesSelection>();
    ASSERT_NE(modes, nullptr);
  }
  // Null while the level page is closed, which the tests also use as the check that it is closed.
  LevelSelection* Levels() { return scene().FindComponent<LevelSelection>(); }
  // Picks a mode and goes through the race settings onto its level page.
  void OpenLevelsOf(const std::string& mode) {
    // Goes straight to the panel's next step without opening the panel itself. The frame
    // afterwards lets the level page come up before its tiles are read.
    modes->SelecMode(mode);
    modes->Next_on_LapsPanel();
    RunFrames(1);
  }
  // Both arguments count from 0 while the object names count from 1: Tile(2, 0) is "Time
  // Trial/Levels/Level 1". Tiles of a hidden list are found too.
  SceneObject* Tile(int mode, int level) {
    const std::string list = ModesSelection::ModeTexts()[mode];
    return scene().FindPath("Menu Canvas/Level Page/" + list + "/Levels/Level " + std::to_string(level + 1));
  }
  // A tile counts as open only if its button reacts and its second child is hidden. Children are
  // taken by position, so reordering them in the scene breaks this and Marked().
  static bool Open(const SceneObject* tile) {
    return tile->GetComponent<engine::ui::Button>()->interactable && !tile->children()[1]->activeSelf();
  }
  // Reads the child's own flag, so the answer holds even when the tile's list is hidden.
  static bool Marked(const SceneObject* tile) { return tile->children()[2]->activeSelf(); }
  int OpenCount(int mode) {
    int open = 0;
    for (int k = 0; k < LevelSelection::kLevelsPerMode; ++k) open += Open(Tile(mode, k));
    return open;
  }

  // Set by Open() and valid until the next scene load.
  ModesSelection* modes = nullptr;
};

TEST_F(ModesLevelsSceneTest, TheLevelPageRepairsTheModesCounterAndOpensThatManyLevels) {
  // number is the mode's index, counter the value put in the store (ignored when stored is false),
  // and open the count expected after the repair: 40 comes down to 12, -3 goes up to 1, and 3
  // stays.
  struct Case {
    const char* mode;
    int number;
    bool stored;
    int counter;
    int open;
  } cases[] = {
      {"Time Trial", 2, false, 0, 1},  // a fresh store: the first level
      {"Circuit", 0, true, 3, 3},      {"Drift", 6, true, 40, 12}, {"Speed Trap", 3, true, -3, 1},
      {"Lap Knockout", 1, true, 12, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    // Without this, the counters of earlier cases would still be in the store.
    prefs().DeleteAll();
    // Counter keys are one above the mode's index: Time Trial, index 2, uses "Mission3".
    const std::string key = "Mission" + std::to_string(c.number + 1);
    if (c.stored) prefs().SetInt(key, c.counter);
    Open();
    OpenLevelsOf(c.mode);
    // The repaired number must be written back, not just used for display: a stored 40 reads 12
    // afterwards, and a missing counter reads 1.
    EXPECT_EQ(prefs().GetInt(key), c.open);
    EXPECT_EQ(OpenCount(c.number), c.open);
    EXPECT_TRUE(Open(Tile(c.number, 0)));
    // With 3 levels open, the framed tile is index 2, "Level 3".
    EXPECT_TRUE(Marked(Tile(c.number, c.open - 1))) << "the furthest open level is framed";
    for (int mode = 0; mode < 7; ++mode) {
      // Two steps up from a tile, past "Levels", is the mode's own list.
      const SceneObject* list = Tile(mode, 0)->parent()->parent();
      EXPECT_EQ(list->activeSelf(), mode == c.number) << list->name;
    }
    // The frame on the furthest level is not a pick, so there is no way on to the race yet.
    EXPECT_FALSE(scene().FindPath("Menu Canvas/Level Page/Race Button")->activeSelf());
  }
}

TEST_F(ModesLevelsSceneTest, APickedModeAloneIsMarkedAndStoredAndAnUnknownOneChangesNothing) {
  Open();
  EXPECT_FALSE(modes->NextButton_onModes->activeSelf());
  modes->SelecMode("Speed Trap");
  // A second pick in a row shows that the first card's marker is taken off again.
  modes->SelecMode("Circuit");
  for (int k = 0; k < 7; ++k) EXPECT_EQ(modes->Modes[k]->children()[1]->activeSelf(), k == 0) << k;
  EXPECT_EQ(ModesSelection::modenumber, 0);
  EXPECT_EQ(prefs().GetString("RaceType"), "Circuit");
  EXPECT_TRUE(modes->NextButton_onModes->activeSelf());

  // No mode has this name. The stored choice and the index survive, but the marker and the next
  // button go, so the player has to pick again.
  modes->SelecMode("Rally");
  EXPECT_EQ(prefs().GetString("RaceType"), "Circuit");
  EXPECT_EQ(ModesSelection::modenumber, 0);
  EXPECT_FALSE(modes->NextButton_onModes->activeSelf());
  for (int k = 0; k < 7; ++k) EXPECT_FALSE(modes->Modes[k]->children()[1]->activeSelf()) << k;
}

TEST_F(ModesLevelsSceneTest, TheSettingsPanelStoresLapsOpponentsAndDifficulty) {
  // The numbers are dropdown entries counted from 0. Laps and opponents are stored one higher, so
  // entry 2 is stored as 3 laps; difficulty is stored as its text.
  struct Case {
    int laps, opponents, difficulty;
    const char* stored;
  } cases[] = {{2, 4, 0, "Custom"}, {0, 0, 1, "Easy"}, {4, 6, 2, "Medium"}, {1, 2, 3, "Hard"}};
  Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    modes->LapDropdown->SetValue(c.laps);
    modes->AIRacersDropdown->SetValue(c.opponents);
    modes->RacetypeDropdown->SetValue(c.difficulty);
    modes->SetValues();
    EXPECT_EQ(prefs().GetInt("Laps"), c.laps + 1);
    EXPECT_EQ(prefs().GetInt("Opponents"), c.opponents + 1);
    EXPECT_EQ(prefs().GetString("AiDifficulty"), c.stored);
  }
  // The steppers stay within the entries, and a new visit starts from the stored choice.
  for (int k = 0; k < 9; ++k) modes->LapDropdown->Next();
  // Nine steps from entry 1, left by the last case, would reach 10; the stepper stops at 4, the
  // entry for five laps.
  EXPECT_EQ(modes->LapDropdown->value(), 4);
  prefs().SetInt("Laps", 3);
  prefs().SetInt("Opponents", 5);
  prefs().SetString("AiDifficulty", "Easy");
  Open();
  EXPECT_EQ(modes->LapDropdown->captionText->text, "3");
  EXPECT_EQ(modes->AIRacersDropdown->captionText->text, "5");
  EXPECT_EQ(modes->RacetypeDropdown->captionText->text, "Easy");
}

TEST_F(ModesLevelsSceneTest, APickedLevelIsMarkedInItsOwnModesListAndCarriedToTheRace) {
  // Four open levels put the initial frame on index 3, so picking index 2 has to move the marker,
  // not just add one.
  prefs().SetInt("Mission3", 4);
  Open();
  OpenLevelsOf("Time Trial");
  Levels()->SelectLevel(2);
  EXPECT_EQ(GlobalScripts::CurrLevelIndex, 2);
  for (int k = 0; k < LevelSelection::kLevelsPerMode; ++k) {
    EXPECT_EQ(Marked(Tile(2, k)), k == 2) << k;
    EXPECT_FALSE(Marked(Tile(0, k))) << "the first mode's list stays as it was";
  }
  EXPECT_TRUE(scene().FindPath("Menu Canvas/Level Page/Race Button")->activeSelf());
  Levels()->NextOnLevels();
  RunFrames(1);
  EXPECT_EQ(scene().name(), "GamePlay 1");
  EXPECT_EQ(GlobalScripts::CurrLevelIndex, 2);
}

// The race takes a moment to load: RACE puts up its loading card in the frame it is pressed,
// so the card, not a frozen page, is on screen until the race is up.
TEST_F(ModesLevelsSceneTest, RaceShowsItsLoadingCardWhileTheRaceLoads) {
  Open();
  OpenLevelsOf("Circuit");
  Levels()->SelectLevel(0);
  SceneObject* card = scene().FindPath("Menu Canvas/Race Loading");
  ASSERT_NE(card, nullptr);
  EXPECT_FALSE(card->activeInHierarchy());
  // Pressed through the button itself, so the scene's wiring is covered as well as the method
  // behind it.
  scene().FindPath("Menu Canvas/Level Page/Race Button")->GetComponent<engine::ui::Button>()->Click();
  // Checked before any frame runs: the card must be up within the click, while the scene change
  // waits for the next frame.
  EXPECT_TRUE(card->activeInHierarchy());
  EXPECT_EQ(card->children()[0]->GetComponent<engine::ui::Text>()->text, "LOADING\u2026");
  EXPECT_EQ(scene().name(), "ModesLevelsSelection") << "the card is drawn before the race loads";
  RunFrames(1);
  EXPECT_EQ(scene().name(), "GamePlay 1");
}

TEST_F(ModesLevelsSceneTest, TheModeStaysForTheNextVisitAndTheRacesNextButtonOpensItsLevels) {
  prefs().SetInt("Mission5", 2);
  Open();
  OpenLevelsOf("Checkpoints");
  Levels()->BackFromLevels();
  EXPECT_TRUE(modes->object().activeSelf());
  EXPECT_FALSE(Levels());

  // The race's next button: the level page of the same mode, with the level just opened.
  GlobalScripts::levelPageOnArrival = true;
  // Checkpoints is index 4, hence "Mission5". Raising it from 2 to 3 stands in for a win, so three
  // tiles are open and index 2 is framed.
  prefs().SetInt("Mission5", 3);
  Open();
  RunFrames(1);
  ASSERT_NE(Levels(), nullptr);
  EXPECT_FALSE(modes->object().activeSelf());
  EXPECT_EQ(OpenCount(4), 3);
  EXPECT_TRUE(Marked(Tile(4, 2)));
  // The flag is used up by one arrival, which is why the plain visit below starts at the modes
  // again.
  EXPECT_FALSE(GlobalScripts::levelPageOnArrival);

  Open();
  EXPECT_TRUE(modes->object().activeSelf()) << "an ordinary visit starts at the modes";
}

TEST_F(ModesLevelsSceneTest, TheBackButtonClosesTheSettingsLeavesTheLevelsThenGoesToTheMainMenu) {
  Open();
  modes->SelecMode("Circuit");
  modes->Selectlapspanel->SetActive(true);
  auto back = [&] {
    engine::ScriptedInput::TapKey(engine::KeyCode::Escape);
    RunFrames(2);
  };
  back();
  EXPECT_FALSE(modes->Selectlapspanel->activeSelf());
  EXPECT_EQ(scene().name(), "ModesLevelsSelection");
  OpenLevelsOf("Circuit");
  back();
  EXPECT_TRUE(modes->object().activeSelf());
  EXPECT_FALSE(Levels());
  back();
  bool asked = false;
  // Leaving for the main menu counts whether the scene loads or the assets lack it and the request
  // is refused by name in the log.
  for (const engine::LogLine& line : log.Lines()) asked |= line.text.find("no scene named 'MainMenu'") != std::string::npos;
  EXPECT_TRUE(asked || scene().name() == "MainMenu");
}

TEST_F(ModesLevelsSceneTest, TheArrowsGlideTheCardListBetweenItsBounds) {
  Open();
  // A bare scrollbar takes the place of the scene's list, so only the arrows move the value.
  auto* list = Create("List")->AddComponent<engine::ui::Scrollbar>();
  modes->ModesScrollview = list;
  // With frames of 0.1 s the glide moves 0.1 a frame, so the stopping point can be predicted: 0.3
  // after three frames, then 0.7.
  SetFrameTime(0.1f);
  modes->rightbtn();
  RunSeconds(0.3);
  EXPECT_NEAR(list->value(), 0.3f, 1e-4f);
  RunSeconds(1);
  EXPECT_NEAR(list->value(), 0.7f, 1e-4f) << "stops on the first step past max";
  EXPECT_TRUE(modes->once);
  modes->leftbtn();
  RunSeconds(2);
  // The glide down also ends on a step at or past its bound, so the value may lie slightly below
  // min.
  EXPECT_LE(list->value(), modes->min);
  EXPECT_FALSE(modes->once);
  EXPECT_TRUE(modes->left);
}

TEST_F(ModesLevelsSceneTest, CoinsShowOnEveryPage) {
  prefs().SetInt("Total_Currency", 1250);
  Open();
  EXPECT_EQ(modes->Coins->text, "$1250");
  OpenLevelsOf("Drift");
  // Changed while the level page is already open: its text has to follow the store within a frame,
  // not just when the page opens.
  prefs().SetInt("Total_Currency", 1300);
  RunFrames(1);
  EXPECT_EQ(Levels()->Coins->text, "$1300");
}

// Every button a thumb presses is big enough and on screen, on the reference screen and on a
// wide phone, on each page.
TEST_F(ModesLevelsSceneTest, TouchTargetsAreBigAndOnScreenOnPhones) {
  Open();
  const engine::ui::Canvas& canvas = *scene().FindPath("Menu Canvas")->GetComponent<engine::ui::Canvas>();
  for (SceneObject* page : {scene().FindPath("Menu Canvas/Mode Page"), scene().FindPath("Menu Canvas/Level Page"),
                            scene().FindPath("Menu Canvas/Laps Panel")}) {
    page->SetActive(true);
    // Lists that normally replace one another are all switched on, so the buttons of every mode
    // are measured.
    for (SceneObject* list : page->children()) list->SetActive(true);
    for (const auto [width, height] : {std::pair{1280.0f, 720.0f}, std::pair{2340.0f, 1080.0f}}) {
      SCOPED_TRACE(page->name + " at " + std::to_string(static_cast<int>(width)));
      const float scale = canvas.ScaleFactor(width, height);
      int buttons = 0;
      for (SceneObject* object : page->Descendants(true)) {
        if (!object->GetComponent<engine::ui::Button>()) continue;
        ++buttons;
        const engine::ui::Rect r = engine::ui::UILayout::ScreenRect(*object, width, height);
        // Dividing by the scale turns pixels into canvas units: at a scale of 1.5, a side of 165
        // pixels is 110 units. Half a unit is allowed for rounding.
        EXPECT_GE(std::min(r.width, r.height) / scale, 110 - 0.5f) << object->Path();
        EXPECT_GE(r.x, -0.5f) << object->Path();
        EXPECT_GE(r.y, -0.5f) << object->Path();
        EXPECT_LE(r.x + r.width, width + 0.5f) << object->Path();
        EXPECT_LE(r.y + r.height, height + 0.5f) << object->Path();
      }
      // Keeps the test from passing on a page where no buttons were found.
      EXPECT_GT(buttons, 3);
    }
  }
}

// Every part pairwise apart on screen, on the reference screen and on a wide phone, whose canvas
// is shorter: what fills the middle keeps clear of the top band (back, title, coins) and the
// bottom one (hint, the way on).
void ExpectApart(const std::vector<SceneObject*>& parts) {
  for (const auto [width, height] : {std::pair{1280.0f, 720.0f}, std::pair{2340.0f, 1080.0f}}) {
    SCOPED_TRACE(std::to_string(static_cast<int>(width)) + " wide");
    for (size_t a = 0; a < parts.size(); ++a) {
      ASSERT_NE(parts[a], nullptr);
      const engine::ui::Rect r = engine::ui::UILayout::ScreenRect(*parts[a], width, height);
      for (size_t b = a + 1; b < parts.size(); ++b) {
        const engine::ui::Rect q = engine::ui::UILayout::ScreenRect(*parts[b], width, height);
        // One clear axis is enough, and touching edges count as apart: a part ending at x = 100
        // does not overlap one starting at 100.
        const bool apart = r.x + r.width <= q.x || q.x + q.width <= r.x || r.y + r.height <= q.y || q.y + q.height <= r.y;
        EXPECT_TRUE(apart) << parts[a]->Path() << " overlaps " << parts[b]->Path();
      }
    }
  }
}

TEST_F(ModesLevelsSceneTest, NothingOnTheLevelPageOverlapsOnPhones) {
  Open();
  SceneObject* page = scene().FindPath("Menu Canvas/Level Page");
  page->SetActive(true);
  const std::string base = "Menu Canvas/Level Page/";
  for (const char* mode : {"Circuit", "Lap Knockout", "Checkpoints"}) {
    SCOPED_TRACE(mode);
    // This also switches off the page's other children, such as the back button; their rectangles
    // are measured all the same.
    for (SceneObject* list : page->children()) list->SetActive(list->name == mode);
    std::vector<SceneObject*> parts;
    for (const char* part : {"Back Button", "Coins", "Hint", "Race Button"}) parts.push_back(scene().FindPath(base + part));
    parts.push_back(scene().FindPath(base + mode + "/Title"));
    // With the five parts above, this makes 17 parts and 136 pairs on each screen size.
    for (int k = 1; k <= 12; ++k) parts.push_back(scene().FindPath(base + mode + "/Levels/Level " + std::to_string(k)));
    ExpectApart(parts);
  }
}

TEST_F(ModesLevelsSceneTest, NothingOnTheModePageOverlapsOnPhonesEvenAPickedCardsFrame) {
  Open();
  const std::string base = "Menu Canvas/Mode Page/";
  std::vector<SceneObject*> parts;
  for (const char* part : {"Back Button", "Title", "Coins", "Hint", "Next Button"}) parts.push_back(scene().FindPath(base + part));
  for (const char* mode : {"Circuit", "Lap Knockout", "Time Trial", "Speed Trap", "Checkpoints", "Elimination", "Drift"}) {
    // The marker is measured in place of the card, and no card needs to be picked for that.
    parts.push_back(scene().FindPath(base + "Modes/" + mode + "/Marker"));
  }
  ExpectApart(parts);
}

}  // namespace
