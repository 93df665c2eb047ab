/*
 * Drives the UI event system with scripted pointers, typed text and edit keys, and checks which
 * object each event reaches and what the widgets then do. Pointer steps are queued first and
 * handled in order by the next RunFrames, so a whole press, drag and lift can share one frame.
 * Results come back by two routes: PointerLog writes handler calls into the fixture's events,
 * while widget callbacks are wired by name to a UIProbe and read from its calls. Positions are
 * screen pixels with y growing upward.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UIFixture.h"
#include "UIProbe.h"

namespace engine::ui_test {
namespace {

using Calls = std::vector<std::string>;

// Hears every pointer event on its object, as "Event name #pointer".
class PointerLog : public Component, public ui::PointerHandler {
 public:
  // Shared by all PointerLog components, so events on different objects land in one list in order
  // of arrival. Note dereferences it without a check, so it has to be set before a logged object
  // receives an event.
  static inline std::vector<std::string>* log = nullptr;
  static void Describe(TypeBuilder<PointerLog>&) {}
  void OnPointerDown(const ui::PointerEventData& d) override { Note("down", d); }
  void OnPointerUp(const ui::PointerEventData& d) override { Note("up", d); }
  void OnPointerClick(const ui::PointerEventData& d) override { Note("click", d); }
  void OnDrag(const ui::PointerEventData& d) override { Note("drag", d); }

 private:
  void Note(const char* what, const ui::PointerEventData& d) {
    log->push_back(std::string(what) + " " + object().name + " #" + std::to_string(d.pointerId));
  }
};

class EventSystemTest : public UIFixture {
 protected:
  EventSystemTest() {
    UIProbe::Register();
    Registry::Global().Add<PointerLog>("PointerLog");
    PointerLog::log = &events;
    probe = Create("Probe")->AddComponent<UIProbe>();
  }
  // This body runs before the member events is destroyed, so the static pointer never refers to a
  // dead vector once the test is over.
  ~EventSystemTest() override { PointerLog::log = nullptr; }

  SceneObject* Logged(const std::string& name, float x, float y, float w, float h, SceneObject* parent = nullptr) {
    SceneObject* object = Panel(name, x, y, w, h, parent);
    object->AddComponent<PointerLog>();
    return object;
  }
  // Builds a 100 by 100 button whose click calls the given method on the probe. The target
  // component and method are found by their names, so both strings must match what UIProbe
  // registers. The argument is left at its default.
  ui::Button* MakeButton(const std::string& name, float x, float y, const std::string& method) {
    SceneObject* object = Panel(name, x, y, 100, 100);
    auto* button = object->AddComponent<ui::Button>();
    ui::EventCall call;
    call.target = &probe->object();
    call.component = "UIProbe";
    call.method = method;
    button->onClick.calls.push_back(call);
    return button;
  }

  UIProbe* probe = nullptr;
  std::vector<std::string> events;
};

// Back spans 0 to 400 on both axes and lies beneath all the other elements, so it is the expected
// answer wherever something above it must be passed over.
TEST_F(EventSystemTest, RaycastFindsTheTopmostVisibleTarget) {
  Panel("Back", 0, 0, 400, 400);
  SceneObject* hidden = Panel("HiddenPanel", 0, 0, 200, 200);
  Panel("InsideHidden", 0, 0, 100, 100, hidden);
  SceneObject* label = Element("Label", 300, 300, 100, 100);
  label->AddComponent<ui::Text>();  // a label lets the pointer through
  Panel("Front", 150, 150, 100, 100);
  Panel("FrontChild", 50, 50, 20, 20, scene().Find("Canvas/Front"));  // at 200..220
  SceneObject* overlay = Create("Overlay");
  overlay->AddComponent<ui::Canvas>()->sortOrder = 1;
  Panel("OverlayCorner", 380, 380, 20, 20, overlay);
  SceneObject* transparent = Panel("NoRaycast", 10, 300, 50, 50);
  transparent->GetComponent<ui::Image>()->raycastTarget = false;
  // Only the parent is switched off. InsideHidden keeps its own active state, so it has to be
  // skipped because of its ancestor.
  hidden->SetActive(false);
  auto* system = scene().FindComponent<ui::EventSystem>();

  struct Case {
    Vec2 point;
    const char* expected;  // nullptr: nothing
  };
  const Case cases[] = {
      {{50, 50}, "Back"},            // under the hidden panel: the panel and its child are ignored
      {{160, 160}, "Front"},         // a later sibling draws over an earlier one
      {{355, 355}, "Back"},          // through the label
      {{205, 205}, "FrontChild"},    // a child draws over its parent
      {{390, 390}, "OverlayCorner"}, // a canvas of a higher sort order draws over
      {{20, 310}, "Back"},           // through an image that is not a raycast target
      {{400, 50}, nullptr},          // right edge is outside
      {{1000, 600}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.point.x) + "," + std::to_string(c.point.y));
    SceneObject* hit = system->Raycast(c.point);
    if (!c.expected) {
      // The message is evaluated only when the check fails, which means hit is not null by then
      // and reading its name is valid.
      EXPECT_EQ(hit, nullptr) << hit->name;
    } else {
      ASSERT_NE(hit, nullptr);
      EXPECT_EQ(hit->name, c.expected);
    }
  }
  hidden->SetActive(true);
  // The point that gave Back a moment ago now gives the child, so switching the parent on again is
  // enough to bring both back.
  EXPECT_EQ(system->Raycast({50, 50})->name, "InsideHidden");
}

TEST_F(EventSystemTest, ClickNeedsDownAndUpOnTheSameElement) {
  Logged("A", 0, 0, 100, 100);
  Logged("B", 200, 0, 100, 100);
  Panel("AIcon", 10, 10, 20, 20, scene().Find("Canvas/A"));  // a hit on the icon bubbles to A
  struct Step {
    char action;  // d down, m move, u up
    Vec2 at;
  };
  struct Case {
    const char* what;
    std::vector<Step> steps;
    Calls expected;
  };
  // A press belongs to the object it began on: later drags and the lift go to A wherever the
  // pointer is, and B hears nothing. The click is added only if the lift is over A again, which is
  // why "out and back" still clicks after two drags. The point 150 lies in the gap between A,
  // ending at 100, and B, starting at 200.
  const Case cases[] = {
      {"down and up on A", {{'d', {50, 50}}, {'u', {60, 60}}}, {"down A #0", "up A #0", "click A #0"}},
      {"on A's child", {{'d', {15, 15}}, {'u', {15, 15}}}, {"down A #0", "up A #0", "click A #0"}},
      {"down on A, up on B", {{'d', {50, 50}}, {'m', {250, 50}}, {'u', {250, 50}}}, {"down A #0", "drag A #0", "up A #0"}},
      {"out and back", {{'d', {50, 50}}, {'m', {500, 50}}, {'m', {50, 50}}, {'u', {50, 50}}},
       {"down A #0", "drag A #0", "drag A #0", "up A #0", "click A #0"}},
      {"down on nothing, up on A", {{'d', {150, 50}}, {'u', {50, 50}}}, {}},
      {"up without a down", {{'u', {50, 50}}}, {}},
      {"a move without a press", {{'m', {50, 50}}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The scene and the log are shared by the cases. Each case that presses also lifts, so
    // clearing the log is enough to start the next one afresh.
    events.clear();
    for (const Step& step : c.steps) {
      if (step.action == 'd') pointers.Down(0, step.at);
      if (step.action == 'm') pointers.Move(0, step.at);
      if (step.action == 'u') pointers.Up(0, step.at);
    }
    RunFrames(1);
    EXPECT_EQ(events, c.expected);
  }
}

TEST_F(EventSystemTest, TwoFingersPressTwoButtonsAtOnce) {
  ui::Button* accelerate = MakeButton("Accelerate", 1100, 50, "Ping");
  ui::Button* right = MakeButton("Right", 150, 50, "TakeInt");
  accelerate->object().AddComponent<PointerLog>();
  right->object().AddComponent<PointerLog>();
  // Pointer 1 lands inside Accelerate, which spans 1100 to 1200, and pointer 2 inside Right, which
  // spans 150 to 250. Both presses arrive in the same frame.
  pointers.Down(1, {1150, 100});
  pointers.Down(2, {200, 100});
  RunFrames(1);
  EXPECT_TRUE(accelerate->pressed());
  EXPECT_TRUE(right->pressed());
  EXPECT_EQ(events, (Calls{"down Accelerate #1", "down Right #2"}));
  EXPECT_EQ(scene().FindComponent<ui::EventSystem>()->PressedBy(1), &accelerate->object());

  // Each finger's moves and lift belong to its own button only.
  events.clear();
  // The move of pointer 2 is queued before the lift of pointer 1, and the log must keep that order
  // across pointers.
  pointers.Move(2, {210, 110});
  pointers.Up(1, {1150, 100});
  RunFrames(1);
  EXPECT_FALSE(accelerate->pressed());
  EXPECT_TRUE(right->pressed());
  EXPECT_EQ(events, (Calls{"drag Right #2", "up Accelerate #1", "click Accelerate #1"}));
  // Right is still held, so its TakeInt must not appear here.
  EXPECT_EQ(probe->calls, (Calls{"Ping"}));
  EXPECT_EQ(right->CurrentTint(), right->pressedColor);
  EXPECT_EQ(accelerate->CurrentTint(), accelerate->normalColor);
}

TEST_F(EventSystemTest, DisabledButtonLooksDisabledAndCallsNothing) {
  ui::Button* button = MakeButton("Button", 0, 0, "Ping");
  button->interactable = false;
  // Press and lift run in separate frames so that the pressed state can be checked while the
  // pointer is still down.
  pointers.Down(0, {50, 50});
  RunFrames(1);
  EXPECT_FALSE(button->pressed());
  pointers.Up(0, {50, 50});
  RunFrames(1);
  EXPECT_TRUE(probe->calls.empty());
  EXPECT_EQ(button->CurrentTint(), button->disabledColor);
}

TEST_F(EventSystemTest, DragOnASliderSetsItsValueAndCallsTheWiredMethod) {
  SceneObject* object = Panel("Volume", 100, 100, 200, 20);
  auto* slider = object->AddComponent<ui::Slider>();
  slider->minValue = 0;
  slider->maxValue = 10;
  // A dynamic call hands the slider's new value to the method, so the probe records entries such
  // as "TakeFloat 2.5".
  slider->onValueChanged.calls.push_back(DynamicCall(&probe->object(), "TakeFloat"));
  SceneObject* fill = Element("Fill", 0, 0, 0, 0, object);
  slider->fillRect = fill->GetComponent<ui::RectTransform>();
  SceneObject* handle = Element("Handle", 0, 0, 10, 20, object);
  slider->handleRect = handle->GetComponent<ui::RectTransform>();

  // The slider runs from x 100 to 300 with values 0 to 10. The press at 150 already sets a value:
  // (150 - 100) / 200 * 10 = 2.5. The moves then give 7.5 and, held at the end, 10. Each change
  // makes its own call although all three share one frame.
  pointers.Down(0, {150, 110});  // a quarter along
  pointers.Move(0, {250, 110});  // three quarters
  pointers.Move(0, {900, 110});  // past the end: held at the maximum
  RunFrames(1);
  EXPECT_FLOAT_EQ(slider->value(), 10);
  EXPECT_EQ(probe->calls, (Calls{"TakeFloat 2.5", "TakeFloat 7.5", "TakeFloat 10"}));
  EXPECT_FLOAT_EQ(fill->GetComponent<ui::RectTransform>()->anchorMax.x, 1);

  probe->calls.clear();
  // The press from the previous frame is still held, so y 500 does not end the drag and only x
  // counts: (200 - 100) / 200 * 10 = 5. The lift at the same point adds no second call.
  pointers.Move(0, {200, 500});  // half way along, far above it: still its drag
  pointers.Up(0, {200, 500});
  RunFrames(1);
  EXPECT_EQ(probe->calls, (Calls{"TakeFloat 5"}));
  EXPECT_FLOAT_EQ(handle->GetComponent<ui::RectTransform>()->anchorMin.x, 0.5f);
  // The anchor at half of the 200 pixel width puts the handle's left edge at 100 + 100 = 200.
  EXPECT_FLOAT_EQ(ui::UILayout::ScreenRect(*handle, 1280, 720).x, 200);

  // Vertical and reversed sliders read the other axis or the other way.
  slider->direction = ui::SliderDirection::TopToBottom;
  // The slider is 20 high from y 100, so 115 is 0.75 of the way up. Measured from the top that is
  // 0.25, or 2.5 of 10.
  pointers.Down(0, {200, 115});  // three quarters up, so a quarter from the top
  pointers.Up(0, {200, 115});
  RunFrames(1);
  EXPECT_FLOAT_EQ(slider->value(), 2.5f);
}

TEST_F(EventSystemTest, ScrollbarHandleMovesWithThePointer) {
  SceneObject* object = Panel("Scroll", 0, 0, 20, 500);
  auto* bar = object->AddComponent<ui::Scrollbar>();
  bar->direction = ui::SliderDirection::BottomToTop;
  bar->size = 0.2f;  // the handle travels 400 of the 500
  bar->handleRect = Element("Handle", 0, 0, 0, 0, object)->GetComponent<ui::RectTransform>();
  pointers.Down(0, {10, 50});
  // The pointer rises 100 of the 400 pixels of travel, so the value is 0.25. The handle's lower
  // anchor is 0.25 * (1 - 0.2) = 0.2, and its upper anchor is one handle size higher, at 0.4.
  pointers.Move(0, {10, 150});
  RunFrames(1);
  EXPECT_FLOAT_EQ(bar->value(), 0.25f);
  EXPECT_FLOAT_EQ(bar->handleRect->anchorMin.y, 0.2f);
  EXPECT_FLOAT_EQ(bar->handleRect->anchorMax.y, 0.4f);
  // Far above the bar, which ends at 500, so the value is held at 1.
  pointers.Move(0, {10, 900});
  pointers.Up(0, {10, 900});
  RunFrames(1);
  EXPECT_FLOAT_EQ(bar->value(), 1);
}

TEST_F(EventSystemTest, ToggleClickFlipsItAndItsCheckMark) {
  SceneObject* object = Panel("Toggle", 0, 0, 50, 50);
  auto* toggle = object->AddComponent<ui::Toggle>();
  toggle->graphic = Panel("Check", 5, 5, 40, 40, object)->GetComponent<ui::Image>();
  toggle->onValueChanged.calls.push_back(DynamicCall(&probe->object(), "TakeBool"));
  pointers.Down(0, {25, 25});  // on the check mark, which bubbles to the toggle
  pointers.Up(0, {25, 25});
  RunFrames(1);
  // The toggle starts on, so a single click must turn it off and disable the check mark's image
  // with it.
  EXPECT_FALSE(toggle->isOn());
  EXPECT_FALSE(toggle->graphic->enabled());
  EXPECT_EQ(probe->calls, (Calls{"TakeBool false"}));
}

TEST_F(EventSystemTest, DropdownOpensChoosesAndClosesOnAPressElsewhere) {
  SceneObject* object = Panel("Choice", 100, 400, 200, 40);
  auto* dropdown = object->AddComponent<ui::Dropdown>();
  dropdown->options = {"Easy", "Meduim", "Hard"};
  dropdown->captionText = Element("Caption", 0, 0, 200, 40, object)->AddComponent<ui::Text>();
  dropdown->onValueChanged.calls.push_back(DynamicCall(&probe->object(), "TakeInt"));
  // It is created after the dropdown, so as a later sibling it would normally win the hit. The
  // open list must still come first.
  Logged("Behind", 100, 300, 200, 60);  // under the open list

  pointers.Down(0, {150, 420});
  pointers.Up(0, {150, 420});
  RunFrames(1);
  EXPECT_TRUE(dropdown->expanded());
  // The first entry covers 360 to 400 and the second 320 to 360, so 330 chooses index 1. Behind
  // covers 300 to 360 and lies under the same point.
  pointers.Down(0, {150, 330});  // the entries run down from 400 in 40s: the second one
  pointers.Up(0, {150, 330});
  RunFrames(1);
  EXPECT_FALSE(dropdown->expanded());
  EXPECT_EQ(probe->calls, (Calls{"TakeInt 1"}));
  EXPECT_EQ(dropdown->captionText->text, "Meduim");
  // Reading the first entry is valid here because the message is built only on failure, when the
  // log is not empty.
  EXPECT_TRUE(events.empty()) << "the press on the list went through to " << events.front();

  // One frame holds both clicks: the first opens the list again, the second closes it. The value
  // must stay at 1 from the earlier choice.
  pointers.Down(0, {150, 420});
  pointers.Up(0, {150, 420});
  pointers.Down(0, {900, 100});  // elsewhere: closes, chooses nothing
  pointers.Up(0, {900, 100});
  RunFrames(1);
  EXPECT_FALSE(dropdown->expanded());
  EXPECT_EQ(dropdown->value(), 1);
}

TEST_F(EventSystemTest, InputFieldTakesFocusTypingAndEditKeys) {
  SceneObject* object = Panel("Name", 0, 0, 300, 40);
  auto* field = object->AddComponent<ui::InputField>();
  field->textComponent = Element("Text", 0, 0, 300, 40, object)->AddComponent<ui::Text>();
  // Counted in characters, not bytes.
  field->characterLimit = 6;
  field->onEndEdit.calls.push_back(DynamicCall(&probe->object(), "TakeString"));
  auto* system = scene().FindComponent<ui::EventSystem>();

  // If this text were kept, the first step below would not find exactly "Bus" in the field.
  system->TypeText("ignored");  // nothing is focused yet
  pointers.Down(0, {10, 10});
  pointers.Up(0, {10, 10});
  RunFrames(1);
  ASSERT_EQ(system->focusedField(), field);

  struct Step {
    const char* typed;  // or a key when null
    ui::EditKey key;
    bool shift;
    const char* text;
    // Byte offsets into the UTF-8 text. After "Busé" the caret is at 5, since é takes two bytes,
    // and one step left brings it to 3. With shift held the caret is the moving end, so Home
    // leaves it at 0 with 0 to 4 selected.
    int caret, selectionStart, selectionEnd;
  };
  using K = ui::EditKey;
  // Each row continues from the text and caret the row before it left, so their order matters. For
  // the limit, "BuSé" has four characters, which leaves room for two: of "12345" only "12" goes in
  // at offset 3, and é stays behind it.
  const Step steps[] = {
      {"Bus", K::Enter, false, "Bus", 3, 3, 3},
      {"é", K::Enter, false, "Busé", 5, 5, 5},  // two bytes, one character
      {nullptr, K::Left, false, "Busé", 3, 3, 3},  // over the whole character
      {nullptr, K::Left, true, "Busé", 2, 2, 3},
      {"S", K::Enter, false, "BuSé", 3, 3, 3},  // replaces the selection
      {"12345", K::Enter, false, "BuS12é", 5, 5, 5},  // the limit cuts the typed part only
      {nullptr, K::Backspace, false, "BuS1é", 4, 4, 4},
      {nullptr, K::Delete, false, "BuS1", 4, 4, 4},
      {nullptr, K::Home, true, "BuS1", 0, 0, 4},
      {nullptr, K::Backspace, false, "", 0, 0, 0},
      {nullptr, K::Backspace, false, "", 0, 0, 0},
      {"O\nk\t\x7f", K::Enter, false, "Ok", 2, 2, 2},  // control characters are not typed
      {"\r", K::Enter, false, "Ok", 2, 2, 2},
      {nullptr, K::SelectAll, false, "Ok", 2, 0, 2},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(std::string(s.typed ? s.typed : "key") + " -> " + s.text);
    // A row with text never presses its key, so Enter there is only a filler. Both calls act on
    // the focused field at once, without a frame in between.
    if (s.typed) system->TypeText(s.typed);
    else system->PressKey(s.key, s.shift);
    EXPECT_EQ(field->text(), s.text);
    EXPECT_EQ(field->textComponent->text, s.text);
    EXPECT_EQ(field->caretPosition(), s.caret);
    EXPECT_EQ(field->selectionStart(), s.selectionStart);
    EXPECT_EQ(field->selectionEnd(), s.selectionEnd);
  }
  // Typing and editing alone must not report the end of the edit.
  EXPECT_TRUE(probe->calls.empty());

  // A press elsewhere ends the edit.
  pointers.Down(0, {900, 600});
  pointers.Up(0, {900, 600});
  RunFrames(1);
  EXPECT_FALSE(field->focused());
  EXPECT_EQ(probe->calls, (Calls{"TakeString Ok"}));
  // With the focus gone, typed text has nowhere to go and the field keeps its content.
  system->TypeText("x");
  EXPECT_EQ(field->text(), "Ok");
}

TEST_F(EventSystemTest, PressingAFieldPutsTheCaretThereAndDraggingSelects) {
  SceneObject* object = Panel("Name", 100, 100, 400, 40);
  auto* field = object->AddComponent<ui::InputField>();
  auto* shown = Element("Text", 0, 0, 400, 40, object)->AddComponent<ui::Text>();
  shown->fontSize = 20;
  shown->alignment = ui::TextAnchor::MiddleLeft;
  field->textComponent = shown;
  field->SetTextWithoutNotify("Kowalski");
  struct Case {
    float x;
    int caret;  // -1: somewhere strictly inside
  };
  const Case cases[] = {{101, 0}, {95, 0}, {499, 8}, {160, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    // The field begins at x 100, so the press is held at 101 or more to land on it and give it the
    // focus. The move then uses the real x: for 95 the drag leaves on the left and the caret must
    // stop at 0.
    pointers.Down(0, {std::max(c.x, 101.0f), 120});
    pointers.Move(0, {c.x, 120});
    pointers.Up(0, {c.x, 120});
    RunFrames(1);
    ASSERT_TRUE(field->focused());
    if (c.caret >= 0) {
      EXPECT_EQ(field->caretPosition(), c.caret);
    } else {
      // The exact offset depends on the widths of the letters, so the test asks only for a place
      // between the first and the last.
      EXPECT_GT(field->caretPosition(), 0);
      EXPECT_LT(field->caretPosition(), 8);
    }
  }
  // A drag from the left edge to the right one must select all 8 letters.
  pointers.Down(0, {101, 120});
  pointers.Move(0, {499, 120});
  pointers.Up(0, {499, 120});
  RunFrames(1);
  EXPECT_EQ(field->selectionStart(), 0);
  EXPECT_EQ(field->selectionEnd(), 8);
}

}  // namespace
}  // namespace engine::ui_test
