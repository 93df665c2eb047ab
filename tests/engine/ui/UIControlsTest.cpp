/*
 * Checks how UI controls keep their values in range and when they report a change, and how a
 * RectTransform turns anchors, pivot and size into a rectangle. Element wires a control's
 * onValueChanged to one shared UIProbe, so a test can compare both the stored value and the exact
 * notifications it caused. The probe's list keeps growing through a test, so it is cleared before
 * a step that is to be judged alone. The rectangle cases need no scene and run as a plain test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UIProbe.h"
#include "engine/ui/UI.h"
#include "support/EngineTest.h"

namespace engine::ui_test {
namespace {

using Calls = std::vector<std::string>;

class UIControlsTest : public testing_support::EngineTest {
 protected:
  // Registration comes first because the event calls name the probe's type and methods as strings.
  // It runs again for each test, as gtest builds a new fixture every time.
  UIControlsTest() {
    UIProbe::Register();
    probe = Create("Probe")->AddComponent<UIProbe>();
  }
  template <class T>
  T* Element(const std::string& method) {
    T* element = Create(method + " element")->AddComponent<T>();
    // A dynamic call passes the control's own value, so method has to be the probe method taking
    // that type: TakeFloat for a slider, TakeInt for a dropdown.
    element->onValueChanged.calls.push_back(DynamicCall(&probe->object(), method));
    return element;
  }
  UIProbe* probe = nullptr;
};

TEST_F(UIControlsTest, SliderClampsRoundsAndNotifiesOnlyOnAChange) {
  struct Case {
    const char* what;
    float minValue, maxValue;
    bool wholeNumbers;
    float start, set;
    float expected;
    Calls calls;
  };
  // An empty call list means the set must stay silent. With whole numbers a half goes to the even
  // neighbour, so 2.5 gives 2 but 3.5 gives 4. In the last row the bounds are swapped, yet 12
  // still clamps to the larger one, 10.
  const Case cases[] = {
      {"inside the range", 0, 1, false, 0, 0.5f, 0.5f, {"TakeFloat 0.5"}},
      {"above the range", 0, 1, false, 0, 1.5f, 1, {"TakeFloat 1"}},
      {"below the range", -5, 5, false, 0, -7, -5, {"TakeFloat -5"}},
      {"clamped to where it already is", 0, 1, false, 1, 3, 1, {}},
      {"the same value", 0, 1, false, 0.25f, 0.25f, 0.25f, {}},
      {"whole numbers round", 0, 10, true, 0, 3.6f, 4, {"TakeFloat 4"}},
      {"whole numbers: a half goes to even (down)", 0, 10, true, 0, 2.5f, 2, {"TakeFloat 2"}},
      {"whole numbers: a half goes to even (up)", 0, 10, true, 0, 3.5f, 4, {"TakeFloat 4"}},
      {"whole numbers: rounds to where it already is", 0, 10, true, 2, 2.4f, 2, {}},
      {"bounds given the wrong way round", 10, 0, false, 5, 12, 10, {"TakeFloat 10"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto* slider = Element<ui::Slider>("TakeFloat");
    slider->minValue = c.minValue;
    slider->maxValue = c.maxValue;
    slider->wholeNumbers = c.wholeNumbers;
    // Set after the bounds, so that the start value is judged by the case's own range, and without
    // an event, so that only the SetValue below is recorded.
    slider->SetValueWithoutNotify(c.start);
    probe->calls.clear();
    slider->SetValue(c.set);
    EXPECT_FLOAT_EQ(slider->value(), c.expected);
    EXPECT_EQ(probe->calls, c.calls);
    // The list is not cleared here: it must still hold just what SetValue caused.
    slider->SetValueWithoutNotify(c.minValue);
    EXPECT_EQ(probe->calls, c.calls) << "SetValueWithoutNotify fired the event";
  }
}

TEST_F(UIControlsTest, SliderFollowsBoundsThatChangeUnderIt) {
  auto* slider = Element<ui::Slider>("TakeFloat");
  slider->maxValue = 10;
  slider->SetValue(8);
  // Lowering the bound alone turns the reported 8 into 5 and puts the slider at the top of its
  // range, with no event: the list still ends at TakeFloat 8.
  slider->maxValue = 5;
  EXPECT_FLOAT_EQ(slider->value(), 5);
  EXPECT_FLOAT_EQ(slider->normalizedValue(), 1);
  slider->SetValue(7);  // still 5: no change
  EXPECT_EQ(probe->calls, (Calls{"TakeFloat 8"}));
}

TEST_F(UIControlsTest, DropdownKeepsItsIndexWithinTheOptions) {
  auto* dropdown = Element<ui::Dropdown>("TakeInt");
  EXPECT_EQ(dropdown->value(), 0);
  EXPECT_EQ(dropdown->selectedText(), "");
  dropdown->SetValue(3);  // no options: stays 0
  dropdown->options = {"Easy", "Medium", "Hard"};
  struct Case {
    int set, expected;
    Calls calls;
  };
  // The cases share one dropdown, so each starts where the last one ended: 7 is held to 2, the
  // last of three options, 2 again is silent, -3 goes to 0, and 1 leaves "Medium" selected for the
  // check after the loop.
  for (const Case& c : {Case{7, 2, {"TakeInt 2"}}, Case{2, 2, {}}, Case{-3, 0, {"TakeInt 0"}}, Case{1, 1, {"TakeInt 1"}}}) {
    probe->calls.clear();
    dropdown->SetValue(c.set);
    EXPECT_EQ(dropdown->value(), c.expected) << c.set;
    EXPECT_EQ(probe->calls, c.calls) << c.set;
  }
  EXPECT_EQ(dropdown->selectedText(), "Medium");
  // Index 1 no longer exists once the list has a single entry, so reading must give 0.
  dropdown->options = {"Only"};
  EXPECT_EQ(dropdown->value(), 0);
  EXPECT_EQ(dropdown->selectedText(), "Only");
}

TEST_F(UIControlsTest, ScrollbarAndToggleNotifyOnlyOnAChange) {
  auto* scrollbar = Element<ui::Scrollbar>("TakeFloat");
  // 0.25 fires once and its repeat is silent; 4 is held to 1 and fires, which makes the following
  // 1 no change; -1 is held to 0 without an event.
  scrollbar->SetValue(0.25f);
  scrollbar->SetValue(0.25f);
  scrollbar->SetValue(4);
  scrollbar->SetValue(1);
  scrollbar->SetValueWithoutNotify(-1);
  EXPECT_FLOAT_EQ(scrollbar->value(), 0);
  EXPECT_EQ(probe->calls, (Calls{"TakeFloat 0.25", "TakeFloat 1"}));

  probe->calls.clear();
  auto* toggle = Element<ui::Toggle>("TakeBool");
  toggle->SetIsOn(true);  // already on
  // SetIsOn turns it off, the first click turns it on again, and the second click is ignored
  // because the toggle is no longer interactable.
  toggle->SetIsOn(false);
  toggle->Click();
  toggle->interactable = false;
  toggle->Click();
  EXPECT_TRUE(toggle->isOn());
  EXPECT_EQ(probe->calls, (Calls{"TakeBool false", "TakeBool true"}));
}

TEST_F(UIControlsTest, InputFieldLimitsCharactersNotBytes) {
  auto* field = Element<ui::InputField>("TakeString");
  // Both events record the same text, so a case with one expected call also shows that SetText
  // does not end the edit.
  field->onEndEdit.calls.push_back(DynamicCall(&probe->object(), "TakeString"));
  field->characterLimit = 3;
  struct Case {
    std::string set, expected;
    Calls calls;
  };
  // "Zoë" is three characters but four UTF-8 bytes, and each bus is four bytes, so a limit counted
  // in bytes would cut too early or split a character. Order matters: "Zoë!" is silent only
  // because the row before left "Zoë" in the field.
  const Case cases[] = {
      {"Al", "Al", {"TakeString Al"}},
      {"Zoë Bus", "Zoë", {"TakeString Zoë"}},
      {"Zoë!", "Zoë", {}},  // cut to the same text: no change
      {"🚌🚌🚌🚌", "🚌🚌🚌", {"TakeString 🚌🚌🚌"}},
  };
  for (const Case& c : cases) {
    probe->calls.clear();
    field->SetText(c.set);
    EXPECT_EQ(field->text(), c.expected) << c.set;
    EXPECT_EQ(probe->calls, c.calls) << c.set;
  }
  probe->calls.clear();
  // A limit of 0 means no limit, so all 14 characters survive. The text is set silently, which
  // leaves EndEdit as the one source of the recorded call.
  field->characterLimit = 0;
  field->SetTextWithoutNotify("Long name here");
  field->EndEdit();
  EXPECT_EQ(probe->calls, (Calls{"TakeString Long name here"}));
}

TEST_F(UIControlsTest, ImageFillAmountStaysWithinZeroAndOne) {
  auto* image = Create("Gauge")->AddComponent<ui::Image>();
  struct Case {
    float set, expected;
  };
  for (const Case& c : {Case{-0.2f, 0}, Case{0.35f, 0.35f}, Case{1.4f, 1}, Case{1, 1}, Case{0, 0}}) {
    image->SetFillAmount(c.set);
    EXPECT_FLOAT_EQ(image->fillAmount(), c.expected) << c.set;
  }
  // Level data writes the field as it is; reading still gives 0..1.
  LoadContext context{"hud.json", "Gauge", "fillAmount", nullptr};
  // Uses the reflected reader directly: SetFillAmount would have clamped 2.5 itself and left the
  // getter's own limit untested.
  Registry::Global().Find("Image")->FindField("fillAmount")->read(image, Json(2.5), context);
  EXPECT_FLOAT_EQ(image->fillAmount(), 1);
}

// The size is the anchor span plus sizeDelta, so a full stretch with -20 is 1280 - 20 = 1260 wide.
// The pivot point sits at the anchor plus anchoredPosition: for the top right case that is (1270,
// 710), and a pivot of (1, 1) on a 200 x 50 box puts its lower-left corner at (1070, 660).
TEST(RectTransformTest, RectanglesFollowAnchorsPivotAndSize) {
  struct Case {
    const char* what;
    ui::Rect parent;
    Vec2 anchorMin, anchorMax, pivot, sizeDelta, anchoredPosition;
    ui::Rect expected;
  };
  const ui::Rect screen{0, 0, 1280, 720};
  const Case cases[] = {
      {"centred box", screen, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 100}, {0, 0}, {590, 310, 100, 100}},
      {"stretched over the parent", screen, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {0, 0, 1280, 720}},
      {"stretched with a 10 margin", screen, {0, 0}, {1, 1}, {0.5f, 0.5f}, {-20, -20}, {0, 0}, {10, 10, 1260, 700}},
      {"pinned to the top right corner", screen, {1, 1}, {1, 1}, {1, 1}, {200, 50}, {-10, -10}, {1070, 660, 200, 50}},
      {"a bar along the bottom", screen, {0, 0}, {1, 0}, {0.5f, 0}, {0, 40}, {0, 5}, {0, 5, 1280, 40}},
      {"inside a moved parent", {100, 50, 400, 200}, {0, 0}, {0, 0}, {0, 0}, {10, 10}, {5, 5}, {105, 55, 10, 10}},
  };
  for (const Case& c : cases) {
    ui::RectTransform rect;
    rect.anchorMin = c.anchorMin;
    rect.anchorMax = c.anchorMax;
    rect.pivot = c.pivot;
    rect.sizeDelta = c.sizeDelta;
    rect.anchoredPosition = c.anchoredPosition;
    const ui::Rect got = rect.RectIn(c.parent);
    EXPECT_EQ(got, c.expected) << c.what << ": got " << got.x << ", " << got.y << ", " << got.width << ", "
                               << got.height;
  }
}

}  // namespace
}  // namespace engine::ui_test
