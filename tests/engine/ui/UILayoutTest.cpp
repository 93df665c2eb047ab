/*
 * Checks the canvas scale factor, the screen rectangles of anchored, stretched and nested
 * elements, and the order in which elements are drawn. UILayout takes the screen size as an
 * argument, so one scene can be measured at several sizes without changing the real screen. Canvas
 * units times the scale factor give pixels, and y runs up from the bottom.
 */
#include <gtest/gtest.h>

#include "UIFixture.h"

namespace engine::ui_test {
namespace {

using ui::Rect;

class UILayoutTest : public UIFixture {};

// Scaled edges are products of floats, so they are compared to a hundredth of a pixel.
void ExpectRect(const Rect& actual, const Rect& expected) {
  EXPECT_NEAR(actual.x, expected.x, 0.01f);
  EXPECT_NEAR(actual.y, expected.y, 0.01f);
  EXPECT_NEAR(actual.width, expected.width, 0.01f);
  EXPECT_NEAR(actual.height, expected.height, 0.01f);
}

TEST_F(UILayoutTest, ScaleBlendsWidthAndHeightRatios) {
  struct Case {
    float width, height, match, scale;
  };
  // Match 0 takes the width ratio and 1 the height ratio; between them the blend is geometric. For
  // 2340 x 1080 the ratios are 1.828125 and 1.5, and at 0.5 the result is the root of their
  // product, 1.655955, not their average of 1.664.
  const Case cases[] = {
      {1280, 720, 0.5f, 1},         {2560, 1440, 0.5f, 2},        {2340, 1080, 0.5f, 1.655955f},
      {1024, 768, 0.5f, 0.923760f}, {2340, 1080, 0, 1.828125f},   {2340, 1080, 1, 1.5f},
      {1024, 768, 1, 1.066667f},    {2340, 1080, 7, 1.5f},  // match is held to 0..1
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " match " + std::to_string(c.match));
    canvas->matchWidthOrHeight = c.match;
    EXPECT_NEAR(canvas->ScaleFactor(c.width, c.height), c.scale, 1e-4f);
  }
  // A reference width of 0 gives no usable ratio, so the factor falls back to 1.
  canvas->referenceResolution = {0, 720};
  EXPECT_EQ(canvas->ScaleFactor(1280, 720), 1);
}

// A 100 x 50 box pinned 10 units in from each corner lands by that corner at every aspect.
TEST_F(UILayoutTest, CornerAnchoredRectsFollowTheirCornersAtEveryAspect) {
  struct Corner {
    const char* name;
    Vec2 anchor;
    Vec2 offset;
  };
  const Corner corners[] = {{"lower left", {0, 0}, {10, 10}},
                            {"lower right", {1, 0}, {-10, 10}},
                            {"upper left", {0, 1}, {10, -10}},
                            {"upper right", {1, 1}, {-10, -10}}};
  struct Screen {
    float width, height;
  };
  const Screen screens[] = {{1280, 720}, {2340, 1080}, {1024, 768}};
  for (const Corner& corner : corners) {
    SceneObject* object = Create(corner.name, canvasObject);
    auto* rect = object->AddComponent<ui::RectTransform>();
    // With both anchors and the pivot on the same corner, the offset is the distance from the
    // parent's corner to the box's matching corner.
    rect->anchorMin = rect->anchorMax = rect->pivot = corner.anchor;
    rect->sizeDelta = {100, 50};
    rect->anchoredPosition = corner.offset;
  }
  for (const Screen& screen : screens) {
    // Size and margin scale, but the corners stay at the screen's real edges. At 1280 x 720 the
    // factor is 1, so the lower right box starts at 1280 - 10 - 100 = 1170.
    const float s = canvas->ScaleFactor(screen.width, screen.height);
    const float w = 100 * s, h = 50 * s, in = 10 * s;
    // Listed in the same order as corners, since the loop below pairs them by index.
    const Rect expected[] = {{in, in, w, h},
                             {screen.width - in - w, in, w, h},
                             {in, screen.height - in - h, w, h},
                             {screen.width - in - w, screen.height - in - h, w, h}};
    for (int k = 0; k < 4; ++k) {
      SCOPED_TRACE(std::string(corners[k].name) + " on " + std::to_string(screen.width) + "x" + std::to_string(screen.height));
      const Rect got = ui::UILayout::ScreenRect(*scene().Find(std::string("Canvas/") + corners[k].name), screen.width, screen.height);
      ExpectRect(got, expected[k]);
      EXPECT_GE(got.x, 0);
      EXPECT_LE(got.x + got.width, screen.width + 0.01f);
    }
  }
}

TEST_F(UILayoutTest, StretchedAndNestedRects) {
  SceneObject* panel = Create("Panel", canvasObject);
  auto* stretch = panel->AddComponent<ui::RectTransform>();
  stretch->anchorMin = {0, 0};
  stretch->anchorMax = {1, 1};
  stretch->sizeDelta = {-40, -20};  // 20 and 10 units of margin all round
  SceneObject* child = Create("Centre", panel);
  auto* centre = child->AddComponent<ui::RectTransform>();
  centre->sizeDelta = {200, 100};
  centre->anchoredPosition = {50, 0};
  SceneObject* plain = Create("NoRect", child);  // takes its parent's rectangle

  // The scale is 2 here. In canvas units the panel is 1240 x 700 at (20, 10), with its centre at
  // (640, 360). The child's centre is 50 to the right of that, at (690, 360), so its corner is
  // (590, 310), which doubles to (1180, 620).
  ExpectRect(ui::UILayout::ScreenRect(*panel, 2560, 1440), {40, 20, 2480, 1400});
  ExpectRect(ui::UILayout::ScreenRect(*child, 2560, 1440), {1180, 620, 400, 200});
  ExpectRect(ui::UILayout::ScreenRect(*plain, 2560, 1440), {1180, 620, 400, 200});
  Create("Loose");
  // Loose has no canvas above it, so its rectangle is empty.
  EXPECT_EQ(ui::UILayout::ScreenRect(*scene().Find("Loose"), 1280, 720), Rect{});
}

TEST_F(UILayoutTest, DrawOrderFollowsSortOrderThenHierarchyAndSkipsHiddenSubtrees) {
  Panel("Back", 0, 0, 10, 10);
  SceneObject* hidden = Panel("Hidden", 0, 0, 10, 10);
  Panel("HiddenChild", 0, 0, 5, 5, hidden);
  SceneObject* front = Panel("Front", 0, 0, 10, 10);
  Panel("FrontChild", 0, 0, 5, 5, front);
  SceneObject* overlay = Create("Overlay");
  overlay->AddComponent<ui::Canvas>()->sortOrder = 5;
  Panel("OverlayPanel", 0, 0, 10, 10, overlay);
  SceneObject* under = Create("Under");
  under->AddComponent<ui::Canvas>()->sortOrder = -1;
  hidden->SetActive(false);

  std::vector<std::string> names;
  for (const auto& element : ui::UILayout::DrawOrder(scene(), 1280, 720)) names.push_back(element.object->name);
  // Under comes first for its sort order of -1, though it was created last, and Overlay with 5
  // comes last. Within a canvas a parent precedes its children, and the canvas object itself is
  // listed. HiddenChild is active in its own right but drops out with its parent.
  EXPECT_EQ(names, (std::vector<std::string>{"Under", "Canvas", "Back", "Front", "FrontChild", "Overlay", "OverlayPanel"}));
}

}  // namespace
}  // namespace engine::ui_test
