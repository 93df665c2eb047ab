/*
 * Checks which texts count as readable on the screen and which screen hears the back button. Label
 * places texts of 200 x 40 units on the canvas, and the queries then run over the whole scene at
 * 1280 x 720. For the back button, a scripted Escape key goes through real frames, and each
 * handler that hears it adds its name to a list held by the fixture.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UIFixture.h"
#include "engine/input/ScriptedInput.h"

namespace engine::ui_test {
namespace {

class UIQueryTest : public UIFixture {
 protected:
  ui::Text* Label(const std::string& name, const std::string& words, float x, float y, SceneObject* parent = nullptr) {
    auto* text = Element(name, x, y, 200, 40, parent)->AddComponent<ui::Text>();
    text->text = words;
    return text;
  }
  std::vector<std::string> Shown() {
    std::vector<std::string> words;
    for (const auto& shown : ui::UIQuery::VisibleTexts(scene(), 1280, 720)) words.push_back(shown.text);
    return words;
  }
};

// Each missing text fails for one reason: zero alpha, a disabled component, only spaces, a place
// off the screen, or an inactive parent. Edge spans 1200 to 1400, so just 80 of its 200 units are
// on the screen, and that is enough.
TEST_F(UIQueryTest, OnlyTextsAPlayerCanSeeCount) {
  Label("Shown", "Coins", 10, 10);
  Label("Clear", "Ghost", 10, 60)->color.a = 0;
  Label("Off", "Disabled", 10, 110)->SetEnabled(false);
  Label("Blank", "   ", 10, 160);
  Label("Outside", "Far away", 5000, 10);
  SceneObject* hidden = Element("Hidden", 0, 0, 400, 400);
  hidden->SetActive(false);
  Label("Inside", "Behind a hidden panel", 10, 10, hidden);
  Label("Edge", "Half on", 1200, 10);
  EXPECT_EQ(Shown(), (std::vector<std::string>{"Coins", "Half on"}));
}

TEST_F(UIQueryTest, ATextReadsAsAWholeOrByOneOfItsLines) {
  // Outer spaces are ignored and one whole line out of several is enough, but case matters and
  // part of a line is no match, so "$100" does not read as "$10".
  struct Case {
    const char* text;
    const char* wanted;
    bool reads;
  } cases[] = {
      {"No Name", "No Name", true},  {"  No Name ", "No Name", true}, {"LEVEL 2\nLocked", "Locked", true},
      {"$100", "$10", false},         {"No Name", "no name", false},  {"Pos 1/6", "Pos 1", false},
  };
  for (const Case& c : cases) EXPECT_EQ(ui::UIQuery::Reads(c.text, c.wanted), c.reads) << c.text << " / " << c.wanted;
}

TEST_F(UIQueryTest, FindTextGivesTheTopmostAndVisibleRectOnlyWhatIsShown) {
  Label("Under", "Play", 10, 10);
  ui::Text* over = Label("Over", "Play", 300, 10);
  // Both labels say "Play"; the later sibling is drawn on top and wins, although the two do not
  // overlap.
  EXPECT_EQ(ui::UIQuery::FindText(scene(), "Play", 1280, 720), &over->object());
  EXPECT_EQ(ui::UIQuery::FindText(scene(), "Stop", 1280, 720), nullptr);
  const auto rect = ui::UIQuery::VisibleRect(scene(), over->object(), 1280, 720);
  ASSERT_TRUE(rect);
  EXPECT_EQ(*rect, (ui::Rect{300, 10, 200, 40}));
  over->object().SetActive(false);
  EXPECT_FALSE(ui::UIQuery::VisibleRect(scene(), over->object(), 1280, 720));
}

// A screen that takes the back button, or lets it pass, and notes that it heard it.
class BackProbe : public Component, public ui::BackHandler {
 public:
  // Static because AddComponent takes no argument through which a list could be passed. It has to
  // point at a list before a back press arrives, since OnBack writes through it.
  static inline std::vector<std::string>* heard = nullptr;
  bool takes = true;
  static void Describe(TypeBuilder<BackProbe>&) {}
  bool OnBack() override {
    heard->push_back(object().name);
    return takes;
  }
};

class BackButtonTest : public UIFixture {
 protected:
  BackButtonTest() {
    Registry::Global().Add<BackProbe>("BackProbe");
    BackProbe::heard = &heard;
  }
  // The list dies with the fixture, so the static pointer must not outlive it.
  ~BackButtonTest() override { BackProbe::heard = nullptr; }
  BackProbe* Screen(const std::string& name, bool takes) {
    auto* probe = Create(name)->AddComponent<BackProbe>();
    probe->takes = takes;
    return probe;
  }
  std::vector<std::string> heard;
};

TEST_F(BackButtonTest, EscapeGoesToTheNewestActiveScreenUntilOneTakesIt) {
  // Created from oldest to newest. The hidden prompt would be first in line but is inactive,
  // Profile hears the press and passes it on, and Main menu takes it.
  Screen("Main menu", true);
  Screen("Profile", false);
  Screen("Hidden prompt", true)->object().SetActive(false);
  RunFrames(1);
  EXPECT_TRUE(heard.empty()) << "no press, no back";
  ScriptedInput::TapKey(KeyCode::Escape);
  // The second frame would show a press that is handed out more than once.
  RunFrames(2);
  EXPECT_EQ(heard, (std::vector<std::string>{"Profile", "Main menu"})) << "once per press, the hidden one skipped";
}

}  // namespace
}  // namespace engine::ui_test
