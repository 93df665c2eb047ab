// The shipped main menu: what a first start shows and stores, the volume sliders, the profile,
// the pages and panels, the links and leaving.

#include <gtest/gtest.h>

#include "engine/input/ScriptedInput.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "engine/audio/AudioSource.h"
#include "engine/platform/Application.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Slider.h"
#include "frontend/MainMenu_Tarmaro.h"
#include "frontend/PlayerSelection.h"
#include "frontend/profilescript.h"
#include "frontend/MenuSceneTest.h"
#include "support/TempDir.h"

namespace {

// Settings and the exit prompt hide this page while they are open. The profile panel leaves it
// visible, which is why the profile card can be checked with that panel up.
constexpr const char* kMain = "Menu Canvas/Main Page";
constexpr const char* kProfile = "Menu Canvas/Profile Panel";
constexpr const char* kSettings = "Menu Canvas/Settings Panel";

class MainMenuTest : public menu_test::MenuSceneTest {
 protected:
  // Both settings are static and outlast the test. Restoring them in the destructor also covers a
  // test that stops at a failed ASSERT.
  ~MainMenuTest() override {
    engine::Application::SetUrlOpener({"xdg-open"});
    PlayerSelection::back = false;
  }

  // Both helpers return references into the open scene, so look them up again after each Open.
  engine::ui::Slider& SliderAt(const std::string& path) { return *At(path).GetComponent<engine::ui::Slider>(); }
  engine::AudioSource& Player(const std::string& path) { return *At(path).GetComponent<engine::AudioSource>(); }
};

TEST_F(MainMenuTest, AFirstStartShowsNoCoinsFullVolumesAndNoName) {
  Open("MainMenu");
  EXPECT_EQ(TextOf(std::string(kMain) + "/Coins/Amount"), "0");
  EXPECT_EQ(TextOf(std::string(kSettings) + "/Panel/Coins/Amount"), "0");
  EXPECT_EQ(TextOf("Menu Canvas/Garage Page/Panel/Coins/Amount"), "0");
  // With nothing stored, sliders and players have to agree on full volume, otherwise the panel
  // would show a level that isn't heard.
  EXPECT_FLOAT_EQ(SliderAt(std::string(kSettings) + "/Panel/Music Slider").value(), 1);
  EXPECT_FLOAT_EQ(SliderAt(std::string(kSettings) + "/Panel/Sound Slider").value(), 1);
  EXPECT_FLOAT_EQ(Player("Menu Audio/Music").volume, 1);
  EXPECT_FLOAT_EQ(Player("Menu Audio/Click").volume, 1);
  EXPECT_EQ(TextOf(std::string(kMain) + "/Profile Card/Name"), "No Name");
  EXPECT_TRUE(Shown(std::string(kMain) + "/Profile Card/Picture 0"));
  EXPECT_FALSE(Shown(std::string(kMain) + "/Profile Card/Picture 1"));
  EXPECT_FALSE(Shown(kProfile));
  // The first start leaves this mark along with the default name. Tests that play a later start
  // store the same 1 before opening the menu.
  EXPECT_EQ(prefs().GetInt("f"), 1);
  EXPECT_EQ(prefs().GetString("uname"), "No Name");
  // The sliders were only shown, not moved: no volume is stored yet.
  EXPECT_FALSE(prefs().HasKey("music"));
  // Asks for the key because a read could hand back a default and hide that nothing was stored.
  EXPECT_FALSE(prefs().HasKey("sound"));
}

TEST_F(MainMenuTest, ALaterStartKeepsTheNameAndShowsTheCoinsAsTheyChange) {
  prefs().SetInt("f", 1);
  prefs().SetString("uname", "Alex");
  prefs().SetInt("Total_Currency", 1250);
  Open("MainMenu");
  EXPECT_EQ(TextOf(std::string(kMain) + "/Profile Card/Name"), "Alex");
  EXPECT_EQ(TextOf(std::string(kMain) + "/Coins/Amount"), "1250");
  prefs().SetInt("Total_Currency", 1450);  // a reward paid elsewhere
  // The menu stays open: one frame has to be enough for it to pick up the new total, 1250 becoming
  // 1450.
  RunFrames(1);
  EXPECT_EQ(TextOf(std::string(kMain) + "/Coins/Amount"), "1450");
}

TEST_F(MainMenuTest, MovingTheSlidersStoresTheVolumesForTheNextStart) {
  Open("MainMenu");
  Tap(std::string(kMain) + "/Settings Button");
  ASSERT_TRUE(Shown(kSettings));
  EXPECT_FALSE(Shown(kMain));
  // Setting the value stands in for a drag. The checks follow with no frame in between, so the
  // change must reach the store and the player at once. Two different levels show that music and
  // sound aren't mixed up.
  SliderAt(std::string(kSettings) + "/Panel/Music Slider").SetValue(0.3f);
  SliderAt(std::string(kSettings) + "/Panel/Sound Slider").SetValue(0.6f);
  EXPECT_FLOAT_EQ(prefs().GetFloat("music"), 0.3f);
  EXPECT_FLOAT_EQ(prefs().GetFloat("sound"), 0.6f);
  EXPECT_FLOAT_EQ(Player("Menu Audio/Music").volume, 0.3f);
  EXPECT_FLOAT_EQ(Player("Menu Audio/Click").volume, 0.6f);
  Tap(std::string(kSettings) + "/Panel/Done Button");
  EXPECT_FALSE(Shown(kSettings));
  EXPECT_TRUE(Shown(kMain));

  // Now the levels have to come from the store: sliders and music player are set from it before
  // anyone touches them.
  Open("MainMenu");
  EXPECT_FLOAT_EQ(SliderAt(std::string(kSettings) + "/Panel/Music Slider").value(), 0.3f);
  EXPECT_FLOAT_EQ(Player("Menu Audio/Music").volume, 0.3f);
  EXPECT_FLOAT_EQ(SliderAt(std::string(kSettings) + "/Panel/Sound Slider").value(), 0.6f);
}

TEST_F(MainMenuTest, TheProfileTakesANameAndAPicture) {
  Open("MainMenu");
  Tap(std::string(kMain) + "/Profile Card");
  ASSERT_TRUE(Shown(kProfile));
  auto* field = At(std::string(kProfile) + "/Panel/Name Field").GetComponent<engine::ui::InputField>();
  EXPECT_EQ(field->text(), "");  // "No Name" is not offered as a name to edit
  field->SetText("Kowalski");
  // A picture takes effect on the tap, before Save: the index is stored, the marker moves and the
  // card behind the panel changes.
  Tap(std::string(kProfile) + "/Panel/Pictures/Picture 3");
  EXPECT_EQ(prefs().GetInt("muser"), 3);
  EXPECT_TRUE(Shown(std::string(kProfile) + "/Panel/Pictures/Picture 3/Marker"));
  EXPECT_FALSE(Shown(std::string(kProfile) + "/Panel/Pictures/Picture 0/Marker"));
  EXPECT_TRUE(Shown(std::string(kMain) + "/Profile Card/Picture 3"));
  EXPECT_FALSE(Shown(std::string(kMain) + "/Profile Card/Picture 0"));
  // The name, unlike the picture, is checked after Save, which also closes the panel.
  Tap(std::string(kProfile) + "/Panel/Save Button");
  EXPECT_FALSE(Shown(kProfile));
  EXPECT_EQ(prefs().GetString("uname"), "Kowalski");
  EXPECT_EQ(TextOf(std::string(kMain) + "/Profile Card/Name"), "Kowalski");

  Open("MainMenu");
  EXPECT_TRUE(Shown(std::string(kMain) + "/Profile Card/Picture 3"));
  EXPECT_EQ(TextOf(std::string(kMain) + "/Profile Card/Name"), "Kowalski");
}

TEST_F(MainMenuTest, ConfirmingAnEmptyNameStoresNoName) {
  // Starts from a real name, so that the default at the end must have replaced it and can't be
  // left from a first start.
  prefs().SetInt("f", 1);
  prefs().SetString("uname", "Alex");
  Open("MainMenu");
  Tap(std::string(kMain) + "/Profile Card");
  // Emptied explicitly, so the result doesn't depend on what the panel put in the field when it
  // opened.
  At(std::string(kProfile) + "/Panel/Name Field").GetComponent<engine::ui::InputField>()->SetText("");
  Tap(std::string(kProfile) + "/Panel/Save Button");
  EXPECT_EQ(prefs().GetString("uname"), "No Name");
  EXPECT_EQ(TextOf(std::string(kMain) + "/Profile Card/Name"), "No Name");
  // The log text is how the test recognises the branch for an empty name, so it must match letter
  // for letter.
  EXPECT_TRUE(log.Contains("nulllll"));
}

TEST_F(MainMenuTest, AStoredPictureThereIsNoButtonForShowsNoneAndBreaksNothing) {
  prefs().SetInt("f", 1);
  // An index beyond the pictures 0 to 5 looked at below. It must be tolerated both on opening and
  // when the choice changes.
  prefs().SetInt("muser", 9);
  Open("MainMenu");
  for (int k = 0; k < 6; ++k) EXPECT_FALSE(Shown(std::string(kMain) + "/Profile Card/Picture " + std::to_string(k)));
  Tap(std::string(kMain) + "/Profile Card");
  // Choosing a valid picture has to recover from the bad index, although there is no picture 9 to
  // switch off.
  Tap(std::string(kProfile) + "/Panel/Pictures/Picture 2");
  EXPECT_TRUE(Shown(std::string(kMain) + "/Profile Card/Picture 2"));
}

TEST_F(MainMenuTest, TheTwoPagesLeadToTheBusScreenAndBack) {
  Open("MainMenu");
  auto* menu = MainMenu_Tarmaro::instance.get();
  ASSERT_NE(menu, nullptr);
  menu->backmode2();  // how the second page's back button reaches the first
  EXPECT_TRUE(Shown("Menu Canvas/How To Play Page"));
  EXPECT_TRUE(Shown("Menu Canvas/Loading Panel"));
  // The veil runs on game time, so the test moves the engine forward instead of waiting.
  RunSeconds(0.5);
  EXPECT_FALSE(Shown("Menu Canvas/Loading Panel"));  // the veil clears itself
  Tap("Menu Canvas/How To Play Page/Next Button");
  EXPECT_TRUE(Shown("Menu Canvas/Garage Page"));
  EXPECT_FALSE(Shown("Menu Canvas/How To Play Page"));
  // Back goes one page at a time: from the garage to how-to-play, and from there to the main page.
  Tap("Menu Canvas/Garage Page/Back Button");
  EXPECT_TRUE(Shown("Menu Canvas/How To Play Page"));
  Tap("Menu Canvas/How To Play Page/Back Button");
  EXPECT_FALSE(Shown("Menu Canvas/How To Play Page"));
  EXPECT_TRUE(Shown(kMain));
}

TEST_F(MainMenuTest, PlayOpensTheBusScreenAndItsBackButtonReturnsOnTheSecondPage) {
  Open("MainMenu");
  Tap(std::string(kMain) + "/Play Button");
  // Gives the scene change time to complete before the name is read. The second frame further down
  // lets the new screen run before it is tapped.
  RunFrames(1);
  ASSERT_EQ(scene().name(), "BusSelection");
  RunFrames(1);
  // Leaves through the static back flag, which survives the change of scene. The menu's start
  // reads it, opens the garage page instead of the main page and clears it, so that the next
  // opening is an ordinary one.
  Tap("Bus Canvas/Selection Panel/Back Button");
  RunFrames(1);
  ASSERT_EQ(scene().name(), "MainMenu");
  EXPECT_TRUE(Shown("Menu Canvas/Garage Page"));
  EXPECT_FALSE(PlayerSelection::back);  // taken by this start
  Tap("Menu Canvas/Garage Page/Next Button");
  RunFrames(1);
  EXPECT_EQ(scene().name(), "BusSelection");
}

TEST_F(MainMenuTest, TheBackKeyClosesWhatIsOpenThenAsksBeforeLeaving) {
  Open("MainMenu");
  Tap(std::string(kMain) + "/Settings Button");
  // One press closes one thing. With settings and profile closed, the next press raises the exit
  // prompt, and one more takes it away again, so pressing back repeatedly does not quit.
  PressBack();
  EXPECT_FALSE(Shown(kSettings));
  Tap(std::string(kMain) + "/Profile Card");
  PressBack();
  EXPECT_FALSE(Shown(kProfile));
  PressBack();
  EXPECT_TRUE(Shown("Menu Canvas/Exit Panel"));
  EXPECT_FALSE(Shown(kMain));
  PressBack();
  EXPECT_FALSE(Shown("Menu Canvas/Exit Panel"));
  EXPECT_TRUE(Shown(kMain));
  EXPECT_FALSE(engine().quitRequested());
}

TEST_F(MainMenuTest, TheExitPromptStaysOrQuits) {
  Open("MainMenu");
  Tap(std::string(kMain) + "/Exit Button");
  // No must leave the prompt usable: the same button raises it again below, and that time Yes asks
  // the engine to quit.
  Tap("Menu Canvas/Exit Panel/Panel/No Button");
  EXPECT_TRUE(Shown(kMain));
  EXPECT_FALSE(engine().quitRequested());
  Tap(std::string(kMain) + "/Exit Button");
  Tap("Menu Canvas/Exit Panel/Panel/Yes Button");
  EXPECT_TRUE(engine().quitRequested());
}

TEST_F(MainMenuTest, TheLinksOpenTheConfiguredAddresses) {
  testing_support::TempDir dir;
  const auto written = dir / "opened";
  // The shell takes the first argument after the script as $0, here the output file, and the
  // address added by the opener as $1. Appending matters because three openers write to the same
  // file.
  engine::Application::SetUrlOpener({"/bin/sh", "-c", "printf '%s\\n' \"$1\" >> \"$0\"", written.string()});
  Open("MainMenu");
  // The expected text is built from the loaded links, so the test holds whatever addresses are
  // configured.
  const MenuLinks& links = *MainMenu_Tarmaro::instance->links;
  EXPECT_FALSE(links.store.empty());
  Tap(std::string(kMain) + "/Rate Button");
  Tap(std::string(kMain) + "/More Button");
  Tap(std::string(kMain) + "/Privacy Button");
  const std::string expected = links.store + "\n" + links.moreApps + "\n" + links.privacy + "\n";
  std::string opened;
  // The openers are real processes that don't follow engine time, hence real sleeps: up to 500
  // times 10 ms, about five seconds, ending early once enough has been written. Until the file
  // exists the read yields an empty text and the loop goes on.
  for (int k = 0; k < 500 && opened.size() < expected.size(); ++k) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(written);
    std::stringstream text;
    text << in.rdbuf();
    opened = text.str();
  }
  // Each opener runs on its own, so they may finish in any order.
  for (const std::string* address : {&links.store, &links.moreApps, &links.privacy}) {
    // The newline is part of the search, so an address that is merely the beginning of another one
    // isn't taken as found.
    EXPECT_NE(opened.find(*address + "\n"), std::string::npos) << *address;
  }
  // Equal length rules out an extra or repeated opening, which the searches above would let
  // through.
  EXPECT_EQ(opened.size(), expected.size());
}

TEST_F(MainMenuTest, ALinkWithNoAddressSaysSoAndOpensNothing) {
  Open("MainMenu");
  // Removed after the menu has opened, so the button must look for the links when it is pressed.
  MainMenu_Tarmaro::instance->links = nullptr;
  // An opener that can't start acts as a tripwire: had the menu tried to open anything, the log
  // would hold a "Could not start" line.
  engine::Application::SetUrlOpener({"/nonexistent/opener"});
  Tap(std::string(kMain) + "/Privacy Button");
  EXPECT_TRUE(log.Contains("No address set for the privacy policy page"));
  EXPECT_TRUE(log.StartingWith("Could not start").empty());
}

TEST(MenuLinksTest, ABrokenLinksFileIsNamedWithWhatIsWrong) {
  struct Case {
    const char* json;
    const char* error;
  };
  // The cases cover a valid document that isn't an object, a value of the wrong type, an unknown
  // key and broken JSON. Each must return null and an error that begins with the name passed in;
  // the first and last share one message.
  for (const Case c : {Case{"[1]", "config/links.json: not a JSON object"},
                       Case{R"({"store": 3})", "config/links.json: \"store\" must be a text"},
                       Case{R"({"shop": "https://a"})",
                            "config/links.json: unknown key \"shop\" (the keys are store, moreApps, privacy)"},
                       Case{"{", "config/links.json: not a JSON object"}}) {
    std::string error;
    EXPECT_EQ(MenuLinks::Parse(c.json, "config/links.json", error), nullptr) << c.json;
    EXPECT_EQ(error, c.error);
  }
  std::string error;
  // Keys may be left out: a file with just the privacy address is accepted, and the others stay
  // empty rather than being an error.
  const auto links = MenuLinks::Parse(R"({"privacy": "https://p"})", "config/links.json", error);
  ASSERT_NE(links, nullptr);
  EXPECT_EQ(links->privacy, "https://p");
  EXPECT_EQ(links->store, "");
}

}  // namespace

namespace {

TEST_F(MainMenuTest, TheTurntableShowsTheBusThePlayerChose) {
  // No stored name and an unknown name both fall back to the first bus, so the turntable is not
  // left empty.
  struct Case {
    const char* stored;  // "PlayerVehicle", nullptr for none
    const char* shown;
  } cases[] = {{nullptr, "CityBus"}, {"Coach", "Coach"}, {"SchoolBus", "SchoolBus"}, {"NoSuchBus", "CityBus"}};
  for (const Case& c : cases) {
    // The trace needs a real text, so the null of the first row is replaced.
    SCOPED_TRACE(c.stored ? c.stored : "(none)");
    // Clears what the previous row stored; otherwise a row without a name would still see the old
    // one.
    prefs().DeleteAll();
    if (c.stored) prefs().SetString("PlayerVehicle", c.stored);
    Open("MainMenu");
    int showing = 0;
    for (const char* bus : {"CityBus", "SchoolBus", "Minibus", "DoubleDecker", "Coach"}) {
      const bool shown = Shown(std::string("Turntable/Showcase/") + bus);
      showing += shown;
      // Making one side a std::string compares the names by content. Every bus is checked, so a
      // second one left standing on the turntable fails too.
      EXPECT_EQ(shown, std::string(bus) == c.shown) << bus;
    }
    EXPECT_EQ(showing, 1);
  }
}

TEST_F(MainMenuTest, TheBusPickedOnTheBusScreenIsTheOneTheMenuShowsOnTheWayBack) {
  // The second bus has to be owned, or the screen would offer Buy in place of Next.
  prefs().SetInt("car1", 1);
  Open("BusSelection");
  Tap("Bus Canvas/Selection Panel/Right Arrow");
  Tap("Bus Canvas/Selection Panel/Next Button");
  RunFrames(2);
  EXPECT_EQ(prefs().GetString("PlayerVehicle"), "SchoolBus");
  // Opened directly instead of by the back button, so the choice reaches the menu through the
  // stored vehicle name.
  Open("MainMenu");
  EXPECT_TRUE(Shown("Turntable/Showcase/SchoolBus"));
  EXPECT_FALSE(Shown("Turntable/Showcase/CityBus"));
}

}  // namespace
