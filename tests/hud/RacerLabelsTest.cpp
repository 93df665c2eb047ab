/*
 * Tests the markers that float over racers (name labels, pointers and the waypoint arrow) by
 * building small scenes in code, writing race state, ranks and poses directly, then running frames
 * and reading back what is active, where it stands and how it is drawn. The base fixture supplies
 * a manager and a tagged player, and its helpers add racers and hang labels on them. Settings must
 * be in place before the frame that reads them, because the checks look at what the latest frame
 * left behind. Later fixtures let a race manager create the markers itself, and the last loads a
 * complete scene.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Math.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Primitives.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextMesh.h"
#include "hud/RaceUI.h"
#include "hud/RacerName.h"
#include "hud/RacerPointer.h"
#include "hud/WaypointArrow.h"
#include "race/RaceFlowScene.h"
#include "race/RaceManager.h"
#include "race/Statistics.h"
#include "support/GameTest.h"

namespace {

using engine::SceneObject;
using engine::Vec3;
using engine::math::FromEuler;
using engine::math::ToEuler;
using RaceState = RaceManager::RaceState;

// The label template the race manager copies: the label and its three texts as children.
std::shared_ptr<const engine::Template> LabelTemplate() {
  // An initializer list becomes a JSON object only when its elements are pairs that begin with a
  // string, so the additional braces around components and children make them arrays. Position,
  // Name and Distance must match the names of the children below, since the label's text fields
  // refer to them by name.
  nlohmann::json root = {
      {"name", "Label"},
      {"components", {{{"type", "RacerName"}, {"racerPosition", "Position"}, {"racerName", "Name"},
                       {"racerDistance", "Distance"}}}},
      {"children",
       {{{"name", "Position"}, {"components", {{{"type", "TextMesh"}}}}},
        {{"name", "Name"}, {"components", {{{"type", "TextMesh"}}}}},
        {{"name", "Distance"}, {"components", {{{"type", "TextMesh"}}}}}}}};
  return std::make_shared<const engine::Template>("Test/Label", "Test/Label.json", root);
}

std::shared_ptr<const engine::Template> PointerTemplate(const std::string& name) {
  // The height of 6 travels with the template; pointers that tests add directly start from the
  // component's default instead.
  nlohmann::json root = {{"name", name}, {"components", {{{"type", "RacerPointer"}, {"height", 6}}}}};
  return std::make_shared<const engine::Template>("Test/" + name, "Test/" + name + ".json", root);
}

// Heading in degrees about the vertical. The same heading may read as -45 or 315, so compare
// through HeadingGap wherever the angle can wrap.
float Yaw(const SceneObject& object) { return ToEuler(object.transform().rotation()).y; }

// Degrees between two headings, 0..180.
float HeadingGap(float a, float b) {
  // The remainder drops whole turns, and a gap over 180 is measured the other way round. For 350
  // and 10 the difference of 340 becomes 20; for -45 and 315 it is 360, which folds to 0.
  const float gap = std::fmod(std::fabs(a - b), 360.0f);
  return gap > 180 ? 360 - gap : gap;
}

// A race manager that stays on the grid (no player template: it spawns nothing), a player at
// the origin facing +z, and racers placed by hand; ranks are set by hand too.
class RacerLabelsTest : public testing_support::GameTest {
 protected:
  // At 0.05 s a frame, RunSeconds(1) is 20 frames. The player is tagged before a label exists
  // because Initialize finds it by tag, and the log is cleared last so that messages from this
  // setup do not count in a test.
  RacerLabelsTest() {
    SetFrameTime(0.05f);
    manager = Create("RaceManager")->AddComponent<RaceManager>();
    player = MakeRacer("Player", {0, 0, 0}, 0);
    player->tag = "Player";
    RunFrames(1);
    log.Clear();
  }

  // The scene owns the racer and the returned pointer only borrows it, so it must not be used once
  // the racer is destroyed. The name gets " Driver" appended, which lets a test tell the racer's
  // display name from the object's name.
  SceneObject* MakeRacer(const std::string& name, Vec3 at, float yaw) {
    SceneObject* racer = Create(name);
    racer->transform().SetPosition(at);
    racer->transform().SetEulerAngles({0, yaw, 0});
    auto* stats = racer->AddComponent<Statistics>();
    stats->racerDetails.racerName = name + " Driver";
    // The ranks and nodes of these tests are set by hand.
    stats->SetEnabled(false);
    return racer;
  }

  // Copies the template and attaches it to the racer. The offset and target have to be set first,
  // because Initialize places the copy by them and makes it a child of the racer. Display settings
  // can still be changed afterwards, up to the next frame.
  RacerName* MakeLabel(SceneObject* racer) {
    SceneObject* copy = scene().Instantiate(*LabelTemplate());
    auto* label = copy->GetComponent<RacerName>();
    label->positionOffset = {0, 0, 0};  // distances in these tests are between the racers
    label->target = racer;
    label->Initialize();
    return label;
  }

  // Looks at the label's children, not at the label object itself, which has to stay active to be
  // able to show them again. One hidden part is enough to count as not shown, and a label without
  // children would count as shown.
  static bool Shown(const RacerName& label) {
    for (const SceneObject* part : label.object().children()) {
      if (!part->activeSelf()) return false;
    }
    return true;
  }

  // The value lasts only because MakeRacer disables Statistics, so no update overwrites it.
  static void SetRank(SceneObject* racer, int rank) { racer->GetComponent<Statistics>()->rank = rank; }

  RaceManager* manager = nullptr;
  SceneObject* player = nullptr;
};

// ---- the name label ---------------------------------------------------------------------

TEST_F(RacerLabelsTest, OnlyTheRacerOnePlaceAheadAndCloseInFrontIsLabelled) {
  // Written straight into the manager, so no countdown or spawning is needed to be in the racing
  // state.
  manager->_raceState = RaceState::Racing;
  SetRank(player, 3);
  struct Case {
    const char* what;
    RacerName::DisplayMode mode;
    int rank;
    Vec3 at;
    bool shown;
    const char* distance;  // the text when shown
  };
  using Mode = RacerName::DisplayMode;
  // With the player third, only rank 2 is one place ahead. The range limit of 30 m is inclusive,
  // and distances are cut down to whole metres rather than rounded: 29.9 reads 29M and 12.5 reads
  // 12M. The point {3, 0, 4} is 5 m away by Pythagoras.
  const std::vector<Case> cases = {
      {"one place ahead, 20 m in front", Mode::OnlyRankAhead, 2, {0, 0, 20}, true, "20M"},
      {"29.9 m reads 29M", Mode::OnlyRankAhead, 2, {0, 0, 29.9f}, true, "29M"},
      {"exactly at the visible distance", Mode::OnlyRankAhead, 2, {0, 0, 30}, true, "30M"},
      {"just beyond it", Mode::OnlyRankAhead, 2, {0, 0, 30.1f}, false, ""},
      {"exactly beside counts as ahead", Mode::OnlyRankAhead, 2, {6, 0, 0}, true, "6M"},
      {"behind the player", Mode::OnlyRankAhead, 2, {0, 0, -5}, false, ""},
      {"two places ahead", Mode::OnlyRankAhead, 1, {0, 0, 10}, false, ""},
      {"a place behind though in front", Mode::OnlyRankAhead, 4, {0, 0, 10}, false, ""},
      {"always: the leader in front", Mode::AlwaysDisplay, 1, {3, 0, 4}, true, "5M"},
      {"always: a racer behind in rank", Mode::AlwaysDisplay, 5, {0, 0, 12.5f}, true, "12M"},
      {"always: still not behind the player", Mode::AlwaysDisplay, 2, {0, 0, -1}, false, ""},
      {"always: still not out of range", Mode::AlwaysDisplay, 2, {0, 0, 31}, false, ""},
  };
  for (const Case& c : cases) {
    SceneObject* racer = MakeRacer("Racer", c.at, 0);
    SetRank(racer, c.rank);
    RacerName* label = MakeLabel(racer);
    // AlwaysDisplay lifts only the rank condition; the cases above show that being in front and
    // within range still count.
    label->displayMode = c.mode;
    RunFrames(1);
    EXPECT_EQ(Shown(*label), c.shown) << c.what;
    // Texts are compared only for a shown label; the distance given for a hidden one is just a
    // filler.
    if (c.shown) {
      EXPECT_EQ(label->racerPosition->text, std::to_string(c.rank)) << c.what;
      EXPECT_EQ(label->racerName->text, "Racer Driver") << c.what;
      EXPECT_EQ(label->racerDistance->text, c.distance) << c.what;
    }
    // The label is the racer's child and goes with it. A frame is run before the next case builds
    // a racer with the same name.
    scene().Destroy(racer);
    RunFrames(1);
  }
}

TEST_F(RacerLabelsTest, ALabelOverAPartOfTheHudFadesAndComesBackOnceClear) {
  // A camera behind the player sees the racer ahead in the middle of the screen; the race
  // panel holds one element there, which may be a zone or not.
  manager->_raceState = RaceState::Racing;
  // The camera and the racer share x 0 and height 2, so the label lands in the middle of the view,
  // 25 m from the camera. From the player it is about 15 m, inside the visible distance.
  SceneObject* eye = Create("Camera");
  eye->transform().SetPosition({0, 2, -10});
  eye->AddComponent<engine::Camera>();
  SceneObject* canvas = Create("HUD");
  canvas->AddComponent<engine::ui::Canvas>();
  SceneObject* panel = Create("Race Panel", canvas);
  auto* full = panel->AddComponent<engine::ui::RectTransform>();
  // Anchors at opposite corners with no size of their own stretch the panel over the whole canvas,
  // so the banner's position is relative to the full screen.
  full->anchorMin = {0, 0};
  full->anchorMax = {1, 1};
  full->sizeDelta = {0, 0};
  SceneObject* banner = Create("Banner", panel);
  banner->AddComponent<engine::ui::RectTransform>()->sizeDelta = {500, 160};
  auto* words = banner->AddComponent<engine::ui::Text>();
  words->fontSize = 64;
  words->alignment = engine::ui::TextAnchor::MiddleCenter;
  auto* hud = canvas->AddComponent<RaceUI>();
  hud->racePanel = panel;

  SceneObject* racer = MakeRacer("Racer", {0, 2, 15}, 0);
  RacerName* label = MakeLabel(racer);
  label->displayMode = RacerName::DisplayMode::AlwaysDisplay;
  // A starting alpha other than 1 shows that fading multiplies the label's own alpha instead of
  // replacing it.
  label->racerName->color.a = 0.9f;
  struct Case {
    const char* what;
    std::string text;
    bool active;
    float alpha;  // of the name, after a second
  };
  // One label runs through the cases in order, so each starts from the alpha the previous one
  // left. That alternation checks both directions: fading under a text and recovering when the
  // text is empty or its element inactive.
  const Case cases[] = {
      {"a text over the label", "GO!", true, 0.9f * RacerName::kUnderHudAlpha},
      {"an empty text is no zone", "", true, 0.9f},
      {"under the text again", "Final Lap!", true, 0.9f * RacerName::kUnderHudAlpha},
      {"a hidden element is no zone", "Final Lap!", false, 0.9f},
  };
  for (const Case& c : cases) {
    words->text = c.text;
    banner->SetActive(c.active);
    // A full second is far more than the easing takes, so the settled value is what gets compared.
    RunSeconds(1);
    ASSERT_TRUE(Shown(*label)) << c.what;
    EXPECT_NEAR(label->racerName->color.a, c.alpha, 1e-4f) << c.what;
    // The text effect fades by the same factor as the letters. Dividing by 0.9 leaves that factor,
    // so a clear label has an effect alpha of 0.75 and a covered one 0.75 times kUnderHudAlpha.
    EXPECT_NEAR(label->racerName->effectColor.a, 0.75f * c.alpha / 0.9f, 1e-3f) << c.what;
  }
  // Moved clear of it, to the side, it eases back to full within a quarter of a second.
  words->text = "GO!";
  banner->SetActive(true);
  RunSeconds(1);
  // Only x changes. The racer is still ahead of the player and about 21 m away, so the label stays
  // shown and just its place on the screen differs.
  racer->transform().SetPosition({14, 2, 15});
  // Two frames in, the alpha must still be on its way up; after 0.4 s in total it must have
  // arrived. Together the two checks rule out both a jump and a fade that never ends.
  RunSeconds(0.1);
  EXPECT_LT(label->racerName->color.a, 0.9f);
  RunSeconds(0.3);
  EXPECT_NEAR(label->racerName->color.a, 0.9f, 1e-4f);
}

// A camera behind the player, and a label dressed like the shipped one: three lines stacked
// over the racer, the rank the tallest.
class RacerLabelSizeTest : public RacerLabelsTest {
 protected:
  // Runs after the base constructor, so the manager and player already exist. The camera is kept
  // as a member because Pixels needs its projection.
  RacerLabelSizeTest() {
    manager->_raceState = RaceState::Racing;
    eye = Create("Camera");
    eye->transform().SetPosition({0, 2, -10});
    camera = eye->AddComponent<engine::Camera>();
    // Well behind the camera, so every racer in its view counts as ahead of the player.
    player->transform().SetPosition({0, 0, -30});
  }

  // Sets the label's size and layout before its first frame, so these are the values it returns to
  // when nothing shrinks it. The visible distance is raised because the player stands at z -30: a
  // racer at z 30 is 60 m away, beyond the default range.
  RacerName* DressedLabel(SceneObject* racer) {
    RacerName* label = MakeLabel(racer);
    label->displayMode = RacerName::DisplayMode::AlwaysDisplay;
    label->visibleDistance = 100;
    const std::pair<engine::ui::TextMesh*, Vec3> lines[] = {
        {label->racerPosition.get(), {0, 1.7f, 0}}, {label->racerName.get(), {0, 0.85f, 0}},
        {label->racerDistance.get(), {0, 0, 0}}};
    const float heights[] = {1.6f, 1.4f, 1.1f};
    for (size_t k = 0; k < 3; ++k) {
      lines[k].first->lineHeight = heights[k];
      lines[k].first->transform().localPosition = lines[k].second;
    }
    return label;
  }

  // How tall the line is drawn, in pixels, where it stands.
  float Pixels(const engine::ui::TextMesh& line) const {
    // At depth z the view is 2 * z * tan(fov / 2) metres high, so the viewport's height in pixels
    // divided by that gives pixels per metre. For a 60 degree view 720 pixels high, 40 m away
    // gives about 15.6 pixels per metre, and a 1.6 m line would be about 25 pixels tall. The line
    // must be in front of the camera, as z divides.
    const Vec3 at = camera->WorldToScreenPoint(line.transform().position());
    return line.lineHeight * camera->pixelRect().w / (2 * at.z * std::tan(glm::radians(camera->fieldOfView) / 2));
  }

  SceneObject* eye = nullptr;
  engine::Camera* camera = nullptr;
};

TEST_F(RacerLabelSizeTest, ALabelNeverGrowsPastItsCapAndShrinksAboutItsName) {
  // The cap is a share of the screen's height, so it is turned into pixels here to compare with
  // Pixels.
  const float cap = RacerName::kTallestLine * static_cast<float>(engine::Screen::height());
  struct Case {
    const char* what;
    float metresFromCamera;
    bool capped;
  };
  // The far distance comes both first and last: the label must regain its full size after being
  // shrunk, which would fail if each frame scaled the size left by the frame before.
  const Case cases[] = {
      {"far off, as the scene shows it", 40, false},
      {"beside the player, under the chase view", 12, true},
      {"right in front of the camera", 4, true},
      {"back far off, its own size again", 40, false},
  };
  SceneObject* racer = MakeRacer("Racer", {0, 0, 0}, 0);
  RacerName* label = DressedLabel(racer);
  const Vec3 name = Vec3(0, 0.85f, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Subtracting the name's offset puts the name line, not the racer's origin, level with the
    // camera and exactly the given distance ahead. For 12 m the racer stands at y 1.15, z 2, and
    // its name at y 2, z 2.
    racer->transform().SetPosition(Vec3(0, 2, -10 + c.metresFromCamera) - name);
    RunFrames(1);
    ASSERT_TRUE(Shown(*label));
    // The rank line is the tallest of the three, so it is the one that meets the cap first.
    const float tallest = Pixels(*label->racerPosition);
    if (c.capped) {
      EXPECT_NEAR(tallest, cap, 0.01f * cap);
    } else {
      EXPECT_LT(tallest, cap);
      EXPECT_FLOAT_EQ(label->racerPosition->lineHeight, 1.6f);
    }
    // The lines keep their order and proportions: the name stays where it was over the racer,
    // the rank sits on it and the distance hangs under it, none over another.
    const float scale = label->racerName->lineHeight / 1.4f;
    EXPECT_NEAR(label->racerDistance->lineHeight, 1.1f * scale, 1e-5f);
    EXPECT_NEAR(glm::distance(label->racerName->transform().localPosition, name), 0, 1e-5f);
    EXPECT_NEAR(label->racerPosition->transform().localPosition.y, 0.85f + 0.85f * scale, 1e-5f);
    EXPECT_NEAR(label->racerDistance->transform().localPosition.y, 0.85f - 0.85f * scale, 1e-5f);
  }
}

TEST_F(RacerLabelSizeTest, ALabelTouchingTheCountdownsDigitFadesThoughTheDigitIsNoRacePanelPart) {
  // The countdown's digit stands on the HUD's canvas beside the race panel, just left of the
  // middle, where the label of the racer ahead comes up beside it.
  SceneObject* canvas = Create("HUD");
  canvas->AddComponent<engine::ui::Canvas>();
  SceneObject* panel = Create("Race Panel", canvas);
  auto* full = panel->AddComponent<engine::ui::RectTransform>();
  full->anchorMin = {0, 0};
  full->anchorMax = {1, 1};
  full->sizeDelta = {0, 0};
  auto* hud = canvas->AddComponent<RaceUI>();
  hud->racePanel = panel;
  // Created under the canvas, not under the panel that racePanel refers to, so the fade cannot
  // come from looking at the panel's children alone.
  SceneObject* countdown = Create("Countdown", canvas);
  SceneObject* digit = Create("Digit 1", countdown);
  auto* box = digit->AddComponent<engine::ui::RectTransform>();
  // Centred at x 520 of a 1280 wide screen, this box reaches to x 700, while the digit's words end
  // near 557. The gaps below are therefore measured from the words, not from the box.
  box->sizeDelta = {360, 150};
  box->anchoredPosition = {-120, 0};
  auto* words = digit->AddComponent<engine::ui::Text>();
  words->fontSize = 144;
  words->alignment = engine::ui::TextAnchor::MiddleCenter;

  // 40 m from the camera the label is drawn at its own size; the name's words stand as wide as
  // the HUD reckons them, and their left end is put so far right of the digit's words (which end
  // 0.26 of the font size right of the digit's middle).
  SceneObject* racer = MakeRacer("Racer", {0, 0, 30}, 0);
  RacerName* label = DressedLabel(racer);
  label->racerName->color.a = 1;
  // This frame fills in the name's text, whose length the width below depends on.
  RunFrames(1);
  // The racer at z 30 is 40 m in front of the camera at z -10, which is where the 40 comes from.
  const float pixelsPerMetre = camera->pixelRect().w / (2 * 40 * std::tan(glm::radians(camera->fieldOfView) / 2));
  // Each character is reckoned at 0.6 of the line height. "Racer Driver" has 12, so the name is
  // 0.6 * 1.4 * 12 = 10.08 m wide before conversion to pixels.
  const float nameWidth = 0.6f * 1.4f * pixelsPerMetre * static_cast<float>(label->racerName->text.size());
  const float digitEnds = 640 - 120 + 0.26f * 144;
  struct Case {
    const char* what;
    std::string digitText;
    float gap;  // pixels from the digit's words to the name's
    float alpha;
  };
  const float margin = RacerName::kHudMargin * 720;
  // The last two cases use the same gap and differ only in the digit's text, so the fade is shown
  // to come from the digit and not from the position.
  const Case cases[] = {
      {"clear of the digit", "1", 2 * margin, 1},
      {"all but touching the digit", "1", 0.3f * margin, RacerName::kUnderHudAlpha},
      {"the digit gone", "", 0.3f * margin, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    words->text = c.digitText;
    // The name is centred on its racer, so half its width is added to put its left end at the
    // wanted gap.
    const float nameMiddle = digitEnds + c.gap + nameWidth / 2;
    // The camera looks along +z from x 0, so the offset from the screen's middle at 640, divided
    // by pixels per metre, is the racer's x.
    racer->transform().SetPosition({(nameMiddle - 640) / pixelsPerMetre, 0, 30});
    RunSeconds(1);
    ASSERT_TRUE(Shown(*label));
    // The width worked out above holds only for an unshrunk label, so this has to pass for the gap
    // to be the intended one.
    EXPECT_FLOAT_EQ(label->racerName->lineHeight, 1.4f) << "drawn at its own size";
    EXPECT_NEAR(label->racerName->color.a, c.alpha, 1e-4f);
  }
}

TEST_F(RacerLabelsTest, InFrontMeansAlongThePlayersOwnHeading) {
  manager->_raceState = RaceState::Racing;
  // The racer is given rank 1 below, one place ahead, and the positions are all within 11 m. That
  // leaves the heading as the only thing deciding whether the label shows.
  SetRank(player, 2);
  player->transform().SetEulerAngles({0, 90, 0});  // facing +x
  struct Case {
    Vec3 at;
    bool shown;
  };
  // Facing +x, the sign of x decides: {3, 0, 10} is mostly to the side but still ahead, while {-2,
  // 0, 10} is just behind. World z plays no part.
  for (const Case c : {Case{{10, 0, 0}, true}, Case{{-10, 0, 0}, false}, Case{{3, 0, 10}, true},
                       Case{{2, 0, -10}, true}, Case{{-2, 0, 10}, false}}) {
    SceneObject* racer = MakeRacer("Racer", c.at, 0);
    SetRank(racer, 1);
    RacerName* label = MakeLabel(racer);
    RunFrames(1);
    EXPECT_EQ(Shown(*label), c.shown) << "racer at " << c.at.x << ", " << c.at.z;
    // IsPlayerAhead answers the opposite question, so it is true exactly in the cases where the
    // label hides.
    EXPECT_EQ(label->IsPlayerAhead(), !c.shown);
    scene().Destroy(racer);
    RunFrames(1);
  }
}

TEST_F(RacerLabelsTest, LabelsShowOnlyInTheRacingState) {
  // Rank, direction and distance all qualify for a label throughout, so the state alone decides.
  SetRank(player, 2);
  SceneObject* racer = MakeRacer("Racer", {0, 0, 10}, 0);
  SetRank(racer, 1);
  RacerName* label = MakeLabel(racer);
  struct Case {
    RaceState state;
    bool shown;
  };
  // The countdown runs in the racing state, so labels show during it too.
  for (const Case c : {Case{RaceState::StartingGrid, false}, Case{RaceState::Racing, true},
                       Case{RaceState::Paused, false}, Case{RaceState::Complete, false},
                       Case{RaceState::KnockedOut, false}, Case{RaceState::Replay, false}}) {
    manager->_raceState = c.state;
    RunFrames(1);
    EXPECT_EQ(Shown(*label), c.shown) << RaceManager::StateName(c.state);
  }
  manager->_raceState = RaceState::Racing;
  // The manager pointer is dead from here on. The state was put back to Racing first, so the label
  // hides because the manager is gone and not because of the state.
  scene().Destroy(&manager->object());
  RunFrames(2);
  EXPECT_FALSE(Shown(*label)) << "no race manager";
}

TEST_F(RacerLabelsTest, InitializeSitsTheLabelOverTheRacerAndLetsItRideAlong) {
  SceneObject* racer = MakeRacer("Racer", {10, 0.3f, 5}, 90);
  // The shared template is const, so its JSON is copied, given a tilt of 12 degrees and used to
  // build a second template.
  engine::Template tilted("Test/Label", "Test/Label.json", [] {
    nlohmann::json root = LabelTemplate()->root();
    root["rotation"] = {12, 0, 0};
    return root;
  }());
  SceneObject* copy = scene().Instantiate(tilted);
  auto* label = copy->GetComponent<RacerName>();
  label->target = racer;
  label->Initialize();

  // Default offset, in world axes: not turned with the racer's heading.
  const Vec3 placed = copy->transform().position();
  // The label stands at the racer's position plus {0, 1.5, 0.5}. Had the offset turned with the
  // racer's yaw of 90, the 0.5 would be on x instead.
  EXPECT_NEAR(placed.x, 10, 1e-4f);
  EXPECT_NEAR(placed.y, 1.8f, 1e-4f);
  EXPECT_NEAR(placed.z, 5.5f, 1e-4f);
  const Vec3 angles = ToEuler(copy->transform().rotation());
  EXPECT_NEAR(angles.y, 90, 1e-3f);
  EXPECT_NEAR(angles.x, 12, 1e-3f);  // its own tilt stays
  EXPECT_EQ(copy->parent(), racer);
  EXPECT_EQ(label->target_stats.get(), racer->GetComponent<Statistics>());
  EXPECT_EQ(label->player.get(), player);

  racer->transform().SetPosition({20, 0.3f, 5});
  racer->transform().SetEulerAngles({0, 180, 0});
  const Vec3 moved = copy->transform().position();
  // The label was placed with the racer at yaw 90, so turning to 180 swings the stored offset by
  // another 90 degrees: 0.5 along z becomes 0.5 along x, giving 20 + 0.5.
  EXPECT_NEAR(moved.x, 20.5f, 1e-4f);  // the offset now turns with the racer
  EXPECT_NEAR(moved.z, 5, 1e-4f);
}

TEST_F(RacerLabelsTest, WithoutAPlayerTheLabelIsLeftAsItIs) {
  manager->_raceState = RaceState::Racing;
  // The tag has to change before MakeLabel, since Initialize looks up the player.
  player->tag = "Untagged";
  SceneObject* racer = MakeRacer("Racer", {0, 0, 10}, 0);
  RacerName* label = MakeLabel(racer);
  EXPECT_FALSE(label->player);
  RunFrames(2);
  // The parts keep the active state and the empty text they had in the template, which shows that
  // the update neither hides nor fills them.
  EXPECT_TRUE(Shown(*label));
  EXPECT_EQ(label->racerName->text, "");
}

// ---- the pointer ------------------------------------------------------------------------

TEST_F(RacerLabelsTest, PointerHoversAtAFixedHeightAndTurnsOnlyWithTheHeading) {
  SceneObject* racer = MakeRacer("Racer", {4, 2, 7}, 0);
  auto* pointer = Create("Pointer")->AddComponent<RacerPointer>();
  pointer->target = racer;
  RunFrames(1);
  // The racer's starting y of 2 plus the component's default height. It is worked out once, so
  // later changes in the racer's y do not enter it.
  EXPECT_FLOAT_EQ(pointer->wantedHeight, 27);

  struct Case {
    Vec3 at;
    Vec3 angles;  // pitch, yaw, roll of the racer
  };
  // The y values of 9, 0.5 and 14 stand for jumps and dips, and the pitch and roll must not leak
  // into the pointer. Only x, z and yaw are expected to carry over.
  for (const Case c : {Case{{4, 2, 7}, {0, 30, 0}}, Case{{-50, 9, 120}, {25, 200, 0}},
                       Case{{8, 0.5f, -3}, {0, 315, -40}}, Case{{0, 14, 0}, {-60, 90, 0}}}) {
    racer->transform().SetPosition(c.at);
    racer->transform().SetEulerAngles(c.angles);
    RunFrames(1);
    const Vec3 at = pointer->transform().position();
    EXPECT_NEAR(at.x, c.at.x, 1e-4f);
    EXPECT_NEAR(at.y, 27, 1e-4f) << "a jump does not lift the pointer";
    EXPECT_NEAR(at.z, c.at.z, 1e-4f);
    EXPECT_NEAR(HeadingGap(Yaw(pointer->object()), c.angles.y), 0, 1e-2f) << "racer yaw " << c.angles.y;
    const Vec3 up = pointer->transform().up();
    // An up vector with y of 1 leaves no room for pitch or roll, whatever the heading is.
    EXPECT_NEAR(up.y, 1, 1e-5f) << "the pointer stays level";
  }
}

TEST_F(RacerLabelsTest, PointerOverARacerOnItsRoofKeepsItsLastHeading) {
  SceneObject* racer = MakeRacer("Racer", {0, 0, 0}, 40);
  auto* pointer = Create("Pointer")->AddComponent<RacerPointer>();
  pointer->target = racer;
  // Gives the pointer a heading of 40 to fall back on before the racer is turned over.
  RunFrames(1);
  // Rolled right over, nose level: no turn about the vertical is left in the rotation.
  racer->transform().SetEulerAngles({0, 40, 180});
  RunFrames(1);
  // Yaw 40 with roll 180 gives a quaternion whose w and y are both 0. Reducing it to a turn about
  // the vertical and normalising would divide zero by zero, hence the check for NaN.
  const engine::Quat rotation = pointer->transform().rotation();
  EXPECT_FALSE(std::isnan(rotation.w) || std::isnan(rotation.y));
  EXPECT_NEAR(HeadingGap(Yaw(pointer->object()), 40), 0, 1e-2f);
}

TEST_F(RacerLabelsTest, OnTheGridThePointerSitsJustOverItsRacersRoofThenRisesWithTheStart) {
  // A bus whose body is a cube 3.5 m tall standing on the ground at y 2.
  SceneObject* racer = MakeRacer("Racer", {4, 2, 7}, 0);
  SceneObject* body = Create("Body", racer);
  // A unit cube scaled to 3.5 and centred 1.75 up spans 0 to 3.5 above the racer's origin, so the
  // roof is at y 5.5 in the world.
  body->transform().localPosition = {0, 1.75f, 0};
  body->transform().localScale = {2.5f, 3.5f, 11};
  body->AddComponent<engine::MeshFilter>()->mesh = engine::Primitives::ByName("Cube");
  body->AddComponent<engine::MeshRenderer>();
  auto* pointer = Create("Pointer")->AddComponent<RacerPointer>();
  pointer->target = racer;
  // Both values are set before the pointer's first frame. The clearance places it on the grid, and
  // the height gives its place once the race has started.
  pointer->height = 7.6f;
  pointer->gridClearance = 1.3f;
  RunFrames(1);
  EXPECT_NEAR(pointer->transform().position().y, 2 + 3.5f + 1.3f, 1e-3f);
  // The racer settling on its springs does not move it: it keeps to the roof it started under.
  racer->transform().SetPosition({4, 1.8f, 9});
  RunFrames(3);
  // The racer sank by 0.2, yet the pointer's y is unchanged, while its z follows as usual.
  EXPECT_NEAR(pointer->transform().position().y, 6.8f, 1e-3f);
  EXPECT_NEAR(pointer->transform().position().z, 9, 1e-4f);

  manager->raceStarted = true;
  RunFrames(1);
  const float first = pointer->transform().position().y;
  EXPECT_GT(first, 6.8f);
  EXPECT_LT(first, 9.6f) << "it climbs rather than jumps";
  // Long enough for the climb to end. The exact comparison below requires the pointer to reach its
  // height, not just to come close, and the height still counts from the starting y of 2 rather
  // than the present 1.8.
  RunSeconds(2);
  EXPECT_FLOAT_EQ(pointer->transform().position().y, pointer->wantedHeight);
  EXPECT_FLOAT_EQ(pointer->wantedHeight, 2 + 7.6f);
}

// ---- the waypoint arrow -----------------------------------------------------------------

class WaypointArrowTest : public RacerLabelsTest {
 protected:
  // The arrow object has to exist before the component's first frame, because the component finds
  // it by its name. The nodes lie at headings of 45 and 270 degrees and almost straight overhead,
  // as seen from the player at the origin.
  WaypointArrowTest() {
    arrow = Create("WaypointArrow");
    stats = player->GetComponent<Statistics>();
    for (const Vec3 at : {Vec3{10, 0, 10}, Vec3{-20, 0, 0}, Vec3{0, 30, 0.5f}}) {
      SceneObject* node = Create("Node");
      node->transform().SetPosition(at);
      stats->path.emplace_back(node);
    }
    pointing = player->AddComponent<WaypointArrow>();
    RunFrames(1);
  }

  SceneObject* arrow = nullptr;
  Statistics* stats = nullptr;
  WaypointArrow* pointing = nullptr;
};

TEST_F(WaypointArrowTest, ShowsOnlyFromTheStartUntilTheRaceIsCompleted) {
  EXPECT_EQ(pointing->waypointArrow.get(), arrow);
  EXPECT_EQ(pointing->_stats.get(), stats);
  struct Case {
    const char* what;
    bool started, completed, show, shown;
  };
  // The values are started, completed, show and the expected result. The last case brings back an
  // arrow that was switched off; that works because the component sits on the player and keeps
  // running while the arrow is inactive.
  for (const Case c : {Case{"on the grid", false, false, true, false}, Case{"racing", true, false, true, true},
                       Case{"completed", true, true, true, false}, Case{"switched off", true, false, false, false},
                       Case{"racing again", true, false, true, true}}) {
    manager->raceStarted = c.started;
    manager->raceCompleted = c.completed;
    pointing->show = c.show;
    RunFrames(1);
    EXPECT_EQ(arrow->activeSelf(), c.shown) << c.what;
  }
}

TEST_F(WaypointArrowTest, TurnsTowardTheNextNodeByAShareOfTheGapEachFrame) {
  manager->raceStarted = true;
  struct Case {
    const char* what;
    int node;
    float rotateSpeed;
    float yaw;  // after one frame of 0.05 s, from facing +z
  };
  // A rotate speed of 20 or more turns all the way in one 0.05 s frame.
  for (const Case c : {Case{"all the way", 0, 40, 45}, Case{"a tenth of the way", 0, 2, 4.5f},
                       Case{"to the next node", 1, 20, 270}, Case{"a node overhead keeps it level", 2, 20, 0}}) {
    // Back to facing +z, as each expected yaw is measured from there and the previous case left
    // the arrow turned.
    arrow->transform().SetRotation(engine::Quat(1, 0, 0, 0));
    stats->currentNodeNumber = c.node;
    pointing->rotateSpeed = c.rotateSpeed;
    RunFrames(1);
    EXPECT_NEAR(HeadingGap(Yaw(*arrow), c.yaw), 0, 0.05f) << c.what;
    EXPECT_NEAR(arrow->transform().up().y, 1, 1e-5f) << c.what;
  }
}

TEST_F(WaypointArrowTest, FindsAnArrowThatWaitsHiddenInTheScene) {
  SceneObject* holder = Create("Player Camera");
  SceneObject* hidden = Create("WaypointArrow", holder);
  hidden->SetActive(false);
  // Removes the fixture's visible arrow so that the hidden one is the only match by name. The new
  // component is added afterwards and so does its own search.
  scene().Destroy(arrow);
  auto* other = MakeRacer("Other", {0, 0, 0}, 0)->AddComponent<WaypointArrow>();
  // Without a path the component would leave the arrow alone, and it would never be shown.
  other->GetComponent<Statistics>()->path = stats->path;
  manager->raceStarted = true;
  RunFrames(2);
  EXPECT_EQ(other->waypointArrow.get(), hidden);
  EXPECT_TRUE(hidden->activeSelf());
}

TEST_F(WaypointArrowTest, AnArrowOfARacerWithNoPathIsLeftAlone) {
  manager->raceStarted = true;
  // Shows the arrow while the path still exists, so there is a visible state to preserve.
  RunFrames(1);
  stats->path.clear();
  // A completed race would normally hide the arrow. That it stays active and keeps its yaw of 77
  // shows that an empty path stops both the hiding and the turning.
  manager->raceCompleted = true;
  arrow->transform().SetEulerAngles({0, 77, 0});
  RunFrames(3);
  EXPECT_TRUE(arrow->activeSelf());
  EXPECT_NEAR(Yaw(*arrow), 77, 1e-3f);
}

// ---- made by the race manager -----------------------------------------------------------

class RaceManagerLabelsTest : public testing_support::GameTest {
 protected:
  // The templates are assigned before any frame runs, because the manager creates racers and their
  // markers when it starts.
  RaceManagerLabelsTest() {
    SetFrameTime(0.05f);
    race.Build(scene(), 3, RaceManager::RaceType::Circuit, 3);
    race.manager->racerName = LabelTemplate();
    race.manager->playerPointer = PointerTemplate("Player Pointer");
    race.manager->opponentPointer = PointerTemplate("Opponent Pointer");
  }

  race_test::RaceScene race;
};

TEST_F(RaceManagerLabelsTest, LabelsGoOverOpponentsAndPointersOverEveryRacer) {
  struct Case {
    bool names, pointers;
    size_t labels, playerPointers, opponentPointers;
  };
  // The three racers are one player and two opponents. The two switches work independently, and
  // the player never gets a name label.
  for (const Case c : {Case{true, true, 2, 1, 2}, Case{true, false, 2, 0, 0}, Case{false, true, 0, 1, 2},
                       Case{false, false, 0, 0, 0}}) {
    engine().NewScene("Race");
    // Drops the pointers into the scene just replaced before the race is built again.
    race = {};
    race.Build(scene(), 3, RaceManager::RaceType::Circuit, 3);
    race.manager->racerName = LabelTemplate();
    race.manager->playerPointer = PointerTemplate("Player Pointer");
    race.manager->opponentPointer = PointerTemplate("Opponent Pointer");
    race.manager->showRacerNames = c.names;
    race.manager->showRacerPointers = c.pointers;
    RunFrames(1);

    const std::vector<RacerName*> labels = scene().FindComponents<RacerName>();
    EXPECT_EQ(labels.size(), c.labels);
    for (const RacerName* label : labels) {
      ASSERT_TRUE(label->target);
      EXPECT_FALSE(label->target->CompareTag("Player"));
      EXPECT_EQ(label->object().parent(), label->target.get());
      EXPECT_EQ(label->player.get(), &race.Player(scene())->object());
    }
    size_t playerPointers = 0, opponentPointers = 0;
    for (const RacerPointer* pointer : scene().FindComponents<RacerPointer>()) {
      ASSERT_TRUE(pointer->target);
      const bool forPlayer = pointer->target->CompareTag("Player");
      // Instantiating appends "(Clone)" to the template's name, which tells here which of the two
      // templates was used.
      EXPECT_EQ(pointer->object().name, forPlayer ? "Player Pointer(Clone)" : "Opponent Pointer(Clone)");
      // The conditional yields one of the two counters itself, so the increment changes that
      // variable and not a copy.
      ++(forPlayer ? playerPointers : opponentPointers);
    }
    EXPECT_EQ(playerPointers, c.playerPointers);
    EXPECT_EQ(opponentPointers, c.opponentPointers);
  }
}

TEST_F(RaceManagerLabelsTest, MissingTemplatesSkipTheirMarkers) {
  race.manager->racerName = nullptr;
  // The opponents' template stays set, so two pointers remain. Each missing template skips only
  // its own marker, and the racers are still spawned.
  race.manager->playerPointer = nullptr;
  RunFrames(1);
  EXPECT_TRUE(scene().FindComponents<RacerName>().empty());
  const std::vector<RacerPointer*> pointers = scene().FindComponents<RacerPointer>();
  EXPECT_EQ(pointers.size(), 2u);
  EXPECT_EQ(race.Racers(scene()).size(), 3u);
}

// ---- the shipped race scene ------------------------------------------------------------

class ShippedLabelsTest : public testing_support::GameTest {
 protected:
  // Returns the clear colour when there is no renderer or no material. Two unmarked pointers
  // therefore compare equal, which makes the colour test fail for a player and an opponent.
  static engine::Color MarkerColour(const RacerPointer& pointer) {
    const auto* renderer = pointer.object().GetComponentInChildren<engine::MeshRenderer>();
    return renderer && renderer->sharedMaterial() ? renderer->sharedMaterial()->color : engine::Color::Clear();
  }
};

TEST_F(ShippedLabelsTest, TheRaceSceneLabelsEveryOpponentAndMarksThePlayerInItsOwnColour) {
  engine().LoadScene("GamePlay 1");
  RunFrames(2);
  const auto racers = scene().FindComponents<Statistics>();
  // At least two racers are required, so that there is an opponent to label and the pointer list
  // below is not empty when front() is used.
  ASSERT_GE(racers.size(), 2u);
  const auto labels = scene().FindComponents<RacerName>();
  EXPECT_EQ(labels.size(), racers.size() - 1);
  for (const RacerName* label : labels) {
    EXPECT_TRUE(label->racerPosition && label->racerName && label->racerDistance);
    ASSERT_TRUE(label->target);
    EXPECT_FALSE(label->target->CompareTag("Player"));
  }
  const auto pointers = scene().FindComponents<RacerPointer>();
  ASSERT_EQ(pointers.size(), racers.size());
  for (const RacerPointer* pointer : pointers) {
    ASSERT_TRUE(pointer->target);
    // Each pointer is compared with the first one: their colours must match exactly when both mark
    // the player or both mark opponents. This holds whichever racer comes first.
    const bool samePlayer = pointer->target->CompareTag("Player") == pointers.front()->target->CompareTag("Player");
    EXPECT_EQ(MarkerColour(*pointer) == MarkerColour(*pointers.front()), samePlayer);
  }

  // The arrow waits hidden until the racers are released; then the player's bus shows it.
  const auto* arrow = scene().FindPath("WaypointArrow");
  ASSERT_NE(arrow, nullptr);
  EXPECT_FALSE(arrow->activeSelf());
  RaceManager* race = RaceManager::instance.get();
  ASSERT_NE(race, nullptr);
  // Stops as soon as the race starts and gives up after 30 simulated seconds, so a race that never
  // starts fails at the next check instead of looping forever.
  for (int second = 0; second < 30 && !race->raceStarted; ++second) RunSeconds(1);
  ASSERT_TRUE(race->raceStarted);
  // The arrow's component needs a frame after the start to switch the arrow on.
  RunFrames(1);
  EXPECT_TRUE(arrow->activeSelf());
}

}  // namespace
