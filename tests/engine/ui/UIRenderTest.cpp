/*
 * Draws canvases offscreen and reads the pixels back to check fills, text, tints, sprites, slicing
 * and rotation. A test arranges its elements, calls Picture to run a frame and render, then
 * samples points with At or measures the drawn area with LitBox. The UIRenderTest cases run once
 * per GL flavour and are skipped where no context can be made; those that need the UI font are
 * skipped without it. Points are given with y up, while image rows count from the top, and At
 * converts between the two.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "UIFixture.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Image.h"
#include "engine/render/OffscreenRenderer.h"
#include "engine/ui/UIFonts.h"

namespace engine::ui_test {
namespace {

// Half of the largest possible sum, 3. White counts as lit, but pure red, green or blue sums to 1
// and does not, so coloured elements are checked by channel instead.
bool Lit(const Color& c) { return c.r + c.g + c.b > 1.5f; }

// Pictures of canvases drawn offscreen, through desktop GL and GLES alike. The canvas's
// reference is the picture's size, so canvas units are pixels, and the picture is black
// where nothing draws.
class UIRenderTest : public UIFixture, public testing::WithParamInterface<GlFlavour> {
 protected:
  static constexpr int kWidth = 320;
  static constexpr int kHeight = 180;

  void SetUp() override {
    std::string error;
    Screen::SetSize(kWidth, kHeight);
    OffscreenRenderer::Options options;
    options.flavour = GetParam();
    renderer_ = OffscreenRenderer::Create(kWidth, kHeight, options, error);
    // Skipping returns from SetUp at once and the test body does not run. TearDown still does, and
    // resetting an empty pointer does nothing.
    if (!renderer_) GTEST_SKIP() << "no offscreen GL context here: " << error;
    canvas->referenceResolution = {kWidth, kHeight};
  }
  void TearDown() override { renderer_.reset(); }

  engine::Image Picture() {
    // The frame lets the event system read the scripted pointers, so a press made before this call
    // shows in the picture.
    RunFrames(1);
    return renderer_->Render(scene());
  }
  // The pixel at screen point (x, y), y up from the bottom.
  static Color At(const engine::Image& image, int x, int y) { return image.Pixel(x, kHeight - 1 - y); }

  struct Box {
    // The edges start inside out, so the first lit pixel sets all four. With a count of 0 they
    // mean nothing. Right and top are the last lit pixels, so a bar 100 wide starting at 150 ends
    // at 249.
    int left = kWidth, bottom = kHeight, right = -1, top = -1, count = 0;
  };
  // Where the lit pixels are, in screen points.
  static Box LitBox(const engine::Image& image) {
    Box box;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        if (!Lit(At(image, x, y))) continue;
        box.left = std::min(box.left, x);
        box.right = std::max(box.right, x);
        box.bottom = std::min(box.bottom, y);
        box.top = std::max(box.top, y);
        ++box.count;
      }
    }
    return box;
  }

  std::unique_ptr<OffscreenRenderer> renderer_;
};

TEST_P(UIRenderTest, FillAmountShowsOnlyItsPartOfTheImage) {
  auto* image = Panel("Gauge", 40, 40, 200, 100)->GetComponent<ui::Image>();
  image->imageType = ui::ImageType::Filled;
  struct Probe {
    int x, y;
    bool lit;
  };
  struct Case {
    const char* what;
    ui::FillMethod method;
    // For a horizontal fill 0 is left and 1 is right, for a vertical one 0 is bottom and 1 is top,
    // and for a radial one 0 is bottom and 2 is top.
    int origin;
    bool clockwise;
    float amount;
    // The points lie about 5 pixels to either side of the expected edge. A quarter of 200 from the
    // left ends at 40 + 50 = 90, so 85 is lit and 95 is dark; 0.3 of 100 from the top ends at 140
    // - 30 = 110, between 115 and 105.
    std::vector<Probe> probes;
  };
  using M = ui::FillMethod;
  // The image spans x 40..240, y 40..140; its centre is (140, 90).
  const Case cases[] = {
      {"horizontal from the left", M::Horizontal, 0, true, 0.25f, {{45, 90, true}, {85, 90, true}, {95, 90, false}, {230, 90, false}}},
      {"horizontal from the right", M::Horizontal, 1, true, 0.25f, {{230, 90, true}, {195, 90, true}, {185, 90, false}, {45, 90, false}}},
      {"vertical from the bottom", M::Vertical, 0, true, 0.5f, {{140, 45, true}, {140, 85, true}, {140, 95, false}, {140, 135, false}}},
      {"vertical from the top", M::Vertical, 1, true, 0.3f, {{140, 135, true}, {140, 115, true}, {140, 105, false}, {140, 45, false}}},
      {"empty", M::Horizontal, 0, true, 0, {{45, 45, false}, {140, 90, false}, {235, 135, false}}},
      {"radial, a quarter clockwise from the bottom", M::Radial360, 0, true, 0.25f,
       {{90, 60, true}, {190, 60, false}, {90, 120, false}, {190, 120, false}}},
      {"radial, three quarters anticlockwise from the bottom", M::Radial360, 0, false, 0.75f,
       {{90, 60, false}, {190, 60, true}, {90, 120, true}, {190, 120, true}}},
      {"radial, an eighth clockwise from the top", M::Radial360, 2, true, 0.125f,
       {{150, 135, true}, {230, 135, true}, {130, 135, false}, {230, 100, false}}},
      {"radial, full", M::Radial360, 3, true, 1, {{45, 45, true}, {235, 135, true}, {45, 135, true}}},
  };
  // The radial sweep follows the box's shape, not true angles: an eighth from the top ends at the
  // upper right corner. The point (230, 135) is about 63 degrees from the vertical as seen from
  // the centre, beyond a true 45, yet it must be lit, as it lies just on the near side of that
  // diagonal.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    image->fillMethod = c.method;
    image->fillOrigin = c.origin;
    image->fillClockwise = c.clockwise;
    image->SetFillAmount(c.amount);
    const engine::Image picture = Picture();
    for (const Probe& p : c.probes) {
      EXPECT_EQ(Lit(At(picture, p.x, p.y)), p.lit) << "at " << p.x << ", " << p.y;
    }
    EXPECT_FALSE(Lit(At(picture, 20, 20))) << "nothing outside the image";
  }
}

TEST_P(UIRenderTest, TextDrawsInsideItsRectAtItsAlignment) {
  if (!ui::UIFonts::loaded()) GTEST_SKIP() << "the UI font is not installed";
  SceneObject* label = Element("Label", 40, 40, 240, 100);
  auto* text = label->AddComponent<ui::Text>();
  text->text = "Lap 2/3";
  text->fontSize = 28;
  text->color = Color::White();
  struct Case {
    ui::TextAnchor alignment;
    int column, row;  // -1 left/bottom, 0 centre, 1 right/top
  };
  using A = ui::TextAnchor;
  const Case cases[] = {{A::UpperLeft, -1, 1}, {A::MiddleCenter, 0, 0}, {A::LowerRight, 1, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.alignment));
    text->alignment = c.alignment;
    const Box box = LitBox(Picture());
    // Stops here when nothing is lit, as the edges of an empty box would make the checks below
    // meaningless.
    ASSERT_GT(box.count, 100) << "the text shows";
    EXPECT_GE(box.left, 40);
    EXPECT_LE(box.right, 280);
    EXPECT_GE(box.bottom, 40);
    EXPECT_LE(box.top, 140);
    EXPECT_GT(box.right - box.left, 60) << "wider than a glyph or two";
    EXPECT_LE(box.top - box.bottom, 30) << "one line of 28 units";
    // The label spans 40 to 280 and 40 to 140, so its centre is (160, 90). Each alignment is
    // checked only at the edge or centre it is meant to touch, with a few pixels spare for the
    // space around the glyphs, and more vertically than sideways.
    const float centreX = (box.left + box.right) / 2.0f, centreY = (box.bottom + box.top) / 2.0f;
    if (c.column < 0) {
      EXPECT_LT(box.left, 45);
    }
    if (c.column == 0) {
      EXPECT_NEAR(centreX, 160, 4);
    }
    if (c.column > 0) {
      EXPECT_GT(box.right, 274);
    }
    if (c.row > 0) {
      EXPECT_GT(box.top, 130);
    }
    if (c.row == 0) {
      EXPECT_NEAR(centreY, 90, 6);
    }
    if (c.row < 0) {
      EXPECT_LT(box.bottom, 50);
    }
  }

  // An outline rings the glyphs in its colour; a long text wraps onto more lines.
  text->alignment = A::MiddleCenter;
  text->outline = true;
  text->effectColor = Color::Red();
  text->effectDistance = {2, -2};
  const engine::Image ringed = Picture();
  int red = 0;
  for (int y = 40; y < 140; ++y) {
    for (int x = 40; x < 280; ++x) {
      // Black background fails the red test and white glyphs fail the green one, so only the
      // outline is counted. Each match adds 1, as a bool converts to an int.
      const Color p = At(ringed, x, y);
      red += p.r > 0.6f && p.g < 0.3f;
    }
  }
  EXPECT_GT(red, 100);
  text->outline = false;
  text->text = "A rather long line that cannot fit in one";
  const Box wrapped = LitBox(Picture());
  // The single line above was held to 30 pixels, so a height over 50 needs at least one more.
  EXPECT_GT(wrapped.top - wrapped.bottom, 50) << "two lines or more";
  EXPECT_LE(wrapped.right, 280);
}

// A text with a smallest size keeps its size while it fits, shrinks to one line inside its box
// when it is too wide, and wraps at the smallest size when even that is too wide.
TEST_P(UIRenderTest, ATextWithASmallestSizeShrinksToFitItsBox) {
  if (!ui::UIFonts::loaded()) GTEST_SKIP() << "the UI font is not installed";
  SceneObject* label = Element("Name", 40, 60, 160, 60);
  auto* text = label->AddComponent<ui::Text>();
  text->fontSize = 32;
  text->minFontSize = 16;
  text->bold = true;
  text->alignment = ui::TextAnchor::MiddleLeft;
  text->color = Color::White();
  // Draws the words, checks that they stay within the label's 40 to 200, and returns the height of
  // the lit area. It leaves its words in the text, so each call replaces the previous ones.
  const auto tallness = [&](const char* words) {
    text->text = words;
    const Box box = LitBox(Picture());
    EXPECT_GT(box.count, 30) << words << " shows";
    EXPECT_GE(box.left, 40) << words;
    EXPECT_LE(box.right, 200) << words << " stays inside its box";
    return box.top - box.bottom;
  };
  // Capitals and tall letters only, so one line is as tall as the next.
  const int line = tallness("Ann Lee");
  EXPECT_GT(line, 16) << "a short name keeps its size";
  const int shrunk = tallness("Marta Kowalska");
  // Heights are compared with the short name's, as the exact glyph height depends on the font. The
  // smallest size is half the full one, so a single line cannot fall much below 0.5 of it, and
  // anything over 1.1 has to be two lines.
  EXPECT_LT(shrunk, line * 0.85f) << "a long one is smaller";
  EXPECT_GT(shrunk, line * 0.45f) << "on one line, no smaller than it must";
  EXPECT_GT(tallness("Marta Kowalska-Wisniewska"), line * 1.1f) << "too long even at the smallest size: two lines";
  // 0 turns the shrinking off, so the name that fitted on one smaller line now takes two at full
  // size.
  text->minFontSize = 0;
  EXPECT_GT(tallness("Marta Kowalska"), line * 1.5f) << "without a smallest size it wraps at its own";
}

TEST_P(UIRenderTest, ControlLooksAndDrawOrder) {
  SceneObject* back = Panel("Back", 20, 20, 120, 120);
  back->GetComponent<ui::Image>()->color = Color::Red();
  SceneObject* front = Panel("Front", 80, 80, 120, 80);
  front->GetComponent<ui::Image>()->color = {0, 0, 1, 1};
  // Covers the whole picture and comes after Back and Front, so if it were drawn it would turn
  // both of them green. The point (300, 170) lies outside all the other panels.
  SceneObject* hidden = Panel("Hidden", 0, 0, 320, 180);
  hidden->GetComponent<ui::Image>()->color = Color::Green();
  hidden->SetActive(false);
  SceneObject* buttonObject = Panel("Button", 220, 20, 80, 40);
  auto* button = buttonObject->AddComponent<ui::Button>();
  button->pressedColor = {0.5f, 0.5f, 0.5f, 1};

  engine::Image picture = Picture();
  EXPECT_GT(At(picture, 30, 30).r, 0.9f);
  // (100, 100) lies in both panels: Back reaches 140 each way and Front starts at 80.
  EXPECT_GT(At(picture, 100, 100).b, 0.9f) << "the later sibling on top";
  EXPECT_LT(At(picture, 100, 100).r, 0.1f);
  EXPECT_LT(At(picture, 300, 170).g, 0.1f) << "a hidden panel draws nothing";

  struct Case {
    const char* what;
    bool press, interactable;
    float grey;
  };
  // The button tints the white image it sits on, so one channel is enough to tell the looks apart.
  // Only the pressed colour is set here; the normal and disabled looks are the button's defaults.
  const Case cases[] = {{"normal", false, true, 1}, {"pressed", true, true, 0.5f}, {"disabled", false, false, 0.78f * 0.5f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    button->interactable = c.interactable;
    // The press has to come before Picture, whose frame delivers it. The release after the check
    // is picked up by the next case's frame, so that case starts unpressed.
    if (c.press) pointers.Down(3, {260, 40});
    picture = Picture();
    EXPECT_NEAR(At(picture, 260, 40).g, c.grey, 0.03f);
    if (c.press) pointers.Up(3, {260, 40});
  }
}

TEST_P(UIRenderTest, TextMeshStandsAtItsPointInTheScene) {
  if (!ui::UIFonts::loaded()) GTEST_SKIP() << "the UI font is not installed";
  SceneObject* cameraObject = Create("Camera");
  auto* camera = cameraObject->AddComponent<Camera>();
  camera->clearFlags = CameraClearFlags::SolidColor;
  // Black like the rest of the picture, so only the text counts as lit.
  camera->backgroundColor = Color::Black();
  SceneObject* tag = Create("Tag");
  tag->transform().localPosition = {3, 1, 10};
  auto* mesh = tag->AddComponent<ui::TextMesh>();
  mesh->text = "Bus";
  mesh->lineHeight = 1;
  mesh->outline = false;

  // Taken from the camera itself, so the test depends on no particular field of view. The text is
  // expected to be centred on this point.
  const Vec3 expected = camera->WorldToScreenPoint(tag->transform().position());
  const Box near = LitBox(Picture());
  ASSERT_GT(near.count, 20);
  EXPECT_NEAR((near.left + near.right) / 2.0f, expected.x, 4);
  EXPECT_NEAR((near.bottom + near.top) / 2.0f, expected.y, 6);

  // All three coordinates are doubled, so the tag stays on the same line of sight from a camera at
  // the origin and only its size changes.
  tag->transform().localPosition = {6, 2, 20};  // twice as far: half as big
  const Box far = LitBox(Picture());
  EXPECT_NEAR(static_cast<float>(far.right - far.left), (near.right - near.left) / 2.0f, 4);

  tag->transform().localPosition = {0, 0, -5};  // behind the camera
  // A point behind a camera can still be projected to a place on the screen, mirrored, so the text
  // has to be left out explicitly.
  EXPECT_EQ(LitBox(Picture()).count, 0);
}

TEST_P(UIRenderTest, SpritesAreTintedAndKeepTheirTransparency) {
  auto* disc = Panel("Disc", 40, 40, 100, 100)->GetComponent<ui::Image>();
  disc->sprite = "textures/ui/Circle.png";
  disc->color = Color::Red();
  auto* half = Panel("Half disc", 180, 40, 100, 100)->GetComponent<ui::Image>();
  half->sprite = "textures/ui/Circle.png";
  half->imageType = ui::ImageType::Filled;
  half->fillMethod = ui::FillMethod::Vertical;
  half->SetFillAmount(0.5f);  // the lower half of the picture, not a squeezed whole one

  const engine::Image picture = Picture();
  const Color centre = At(picture, 90, 90);
  EXPECT_GT(centre.r, 0.9f);
  EXPECT_LT(centre.g, 0.1f);
  // The disc's box starts at (40, 40), so this point is inside the box but outside the circle.
  EXPECT_LT(At(picture, 42, 42).r, 0.1f) << "the sprite's clear corner shows what is behind";
  EXPECT_GT(At(picture, 230, 50).r, 0.9f) << "bottom of the disc";
  // At y 85 a disc of radius 50 round (230, 90) begins near x 180, so 183 is inside it. Squeezed
  // into the lower 50 units, the disc would begin only at about x 200 on that row.
  EXPECT_GT(At(picture, 183, 85).r, 0.9f) << "near the disc's widest row, which a squeezed disc would not reach";
  EXPECT_LT(At(picture, 230, 130).r, 0.1f) << "the unfilled top half";
  // A log line naming the file would point to trouble loading the sprite.
  EXPECT_EQ(log.Count("textures/ui/Circle.png"), 0);
}

TEST_P(UIRenderTest, SlicedSpritesKeepTheirCornersAtAnySize) {
  auto* box = Panel("Button", 40, 40, 200, 60)->GetComponent<ui::Image>();
  box->sprite = "textures/ui/RoundedBox.png";  // 64 x 64, corners of radius 16
  box->imageType = ui::ImageType::Sliced;
  // The corners keep these 16 units while the parts between them stretch to fill the rest.
  box->border = {16, 16, 16, 16};
  struct Probe {
    int x, y;
    bool lit;
  };
  // Round corners of 16 units; a stretched picture would round them over 50 x 15 instead.
  const Probe probes[] = {{41, 41, false}, {70, 41, true}, {41, 70, true}, {238, 98, false}, {210, 98, true}, {140, 70, true}};
  engine::Image picture = Picture();
  for (const Probe& p : probes) EXPECT_EQ(Lit(At(picture, p.x, p.y)), p.lit) << p.x << ", " << p.y;

  // Smaller than its borders: the corners shrink to meet, nothing spills out.
  box->object().GetComponent<ui::RectTransform>()->sizeDelta = {20, 20};
  // The box is now 20 units each way while opposite borders need 32 together. It still ends at 60,
  // so 61 must be dark, and its corners stay rounded.
  picture = Picture();
  EXPECT_TRUE(Lit(At(picture, 50, 50)));
  EXPECT_FALSE(Lit(At(picture, 61, 50)));
  EXPECT_FALSE(Lit(At(picture, 41, 41)));
}

TEST_P(UIRenderTest, AnImageTurnsWithItsObjectAboutItsPivot) {
  // A needle 100 long and 10 wide, pivoting at its left end, the way a gauge turns one.
  SceneObject* needle = Panel("Needle", 150, 40, 100, 10);
  // The position (150, 40) now marks the middle of the left end, so the needle lies from y 35 to
  // 45 and keeps its x range of 150 to 249.
  needle->GetComponent<ui::RectTransform>()->pivot = {0, 0.5f};
  const Box flat = LitBox(Picture());
  EXPECT_EQ(flat.left, 150);
  EXPECT_EQ(flat.right, 249);

  // A positive angle turns anticlockwise: the needle points up from (150, 40), 10 wide round x 150
  // and 100 tall.
  needle->transform().SetLocalEulerAngles({0, 0, 90});
  const Box up = LitBox(Picture());
  EXPECT_NEAR(up.left, 145, 1);
  EXPECT_NEAR(up.right, 154, 1);
  EXPECT_NEAR(up.bottom, 40, 1);
  EXPECT_NEAR(up.top, 139, 1);

  // Pointing down from y 40, the needle would reach -60, so the picture's edge cuts it at row 0.
  needle->transform().SetLocalEulerAngles({0, 0, -90});
  const Box down = LitBox(Picture());
  EXPECT_NEAR(down.left, 145, 1);
  EXPECT_NEAR(down.top, 39, 1);
  EXPECT_EQ(down.bottom, 0);  // runs off the bottom of the picture
}

TEST(UIFontsTest, BigBoldAsciiTextsHaveLargerSizesOfTheirOwn) {
  if (!ui::UIFonts::loaded()) GTEST_SKIP() << "the UI font is not installed";
  using ui::UIFonts;
  // A countdown on a big phone screen: drawn from a size of its own, not a stretched 80.
  EXPECT_NE(UIFonts::Pick(150, true, "GO!"), UIFonts::Pick(80, true, "GO!"));
  EXPECT_NE(UIFonts::Pick(150, true, "GO!"), UIFonts::Pick(100, true, "GO!"));
  // 150 and 500 get the same pick, so a request above the largest size settles for that one.
  EXPECT_EQ(UIFonts::Pick(150, true, "GO!"), UIFonts::Pick(500, true, "GO!"));
  // Those sizes hold ASCII only: anything else, and the regular face, stop at 80.
  EXPECT_EQ(UIFonts::Pick(150, true, "Z\xC3\xBCrich"), UIFonts::Pick(80, true, "Z\xC3\xBCrich"));
  EXPECT_EQ(UIFonts::Pick(150, false, "GO!"), UIFonts::Pick(80, false, "GO!"));
}

// The names become part of each test's full name, which gtest limits to letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Flavours, UIRenderTest, testing::Values(GlFlavour::Core, GlFlavour::ES),
                         [](const testing::TestParamInfo<GlFlavour>& flavour) {
                           return flavour.param == GlFlavour::ES ? "GLES" : "Core";
                         });

}  // namespace
}  // namespace engine::ui_test
