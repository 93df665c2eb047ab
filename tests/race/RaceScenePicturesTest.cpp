#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/OffscreenRenderer.h"
#include "engine/render/Screen.h"
#include "engine/ui/UILayout.h"
#include "race/HeadlessRace.h"
#include "race/Statistics.h"
#include "support/GameTest.h"

namespace {

using engine::Color;
using engine::Image;
using engine::Vec3;

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr int kDrawCallBudget = 200;

float Brightness(const Color& c) { return (c.r + c.g + c.b) / 3.0f; }
bool Sky(const Color& c) { return c.b > c.r + 0.08f && c.b > 0.55f; }
// Asphalt in any light: grey, neither black nor white.
bool Road(const Color& c) {
  const float high = std::max({c.r, c.g, c.b}), low = std::min({c.r, c.g, c.b});
  return high - low < 0.08f && Brightness(c) > 0.08f && Brightness(c) < 0.55f;
}
// The City Bus's yellow, lit or in shade.
bool Paint(const Color& c) { return c.r > 0.35f && c.g > 0.25f && c.b < 0.6f * c.g && c.r > c.b + 0.25f; }

// The fraction of pixels in a rectangle (rows from the top) that pass a test.
template <class Test>
float Share(const Image& image, int x0, int y0, int x1, int y1, Test test) {
  x0 = std::clamp(x0, 0, image.width());
  x1 = std::clamp(x1, 0, image.width());
  y0 = std::clamp(y0, 0, image.height());
  y1 = std::clamp(y1, 0, image.height());
  int hits = 0, total = 0;
  for (int y = y0; y < y1; y += 2) {
    for (int x = x0; x < x1; x += 2) {
      hits += test(image.Pixel(x, y)) ? 1 : 0;
      ++total;
    }
  }
  return total ? static_cast<float>(hits) / static_cast<float>(total) : 0.0f;
}

// The race scene drawn offscreen at 1280 x 720 with eight buses, the player's driven by the AI
// as a player would drive it. With OMNIBUS_PICTURES set to a folder, the pictures are written there.
class RaceScenePicturesTest : public testing_support::GameTest {
 protected:
  void SetUp() override {
    engine::Screen::SetSize(kWidth, kHeight);
    std::string error;
    renderer_ = engine::OffscreenRenderer::Create(kWidth, kHeight, error);
    if (!renderer_) GTEST_SKIP() << "no offscreen GL context here: " << error;
  }
  void TearDown() override {
    renderer_.reset();
    engine::Screen::SetSize(engine::Screen::kHeadlessWidth, engine::Screen::kHeadlessHeight);
  }

  // The camera whose picture fills the screen: the last enabled one drawn to it.
  static engine::Camera* ScreenCamera() {
    engine::Camera* seen = nullptr;
    for (engine::Camera* camera : engine::Camera::allCameras()) {
      if (!camera->targetTexture) seen = camera;
    }
    return seen;
  }

  engine::SceneObject* Player() {
    for (engine::SceneObject* bus : scene().FindAllWithTag("Player")) {
      if (bus->GetComponent<Statistics>()) return bus;
    }
    return nullptr;
  }

  void Keep(const Image& image, const std::string& name) {
    const char* folder = std::getenv("OMNIBUS_PICTURES");
    if (!folder || !*folder) return;
    std::string error;
    EXPECT_TRUE(image.WritePng(std::filesystem::path(folder) / name, error)) << error;
  }

  // What a player would see in any frame of the race: sky over road, the bus in view.
  void ExpectARaceOnScreen(const Image& image) {
    ASSERT_EQ(image.width(), kWidth);
    ASSERT_EQ(image.height(), kHeight);
    // Not blank: a picture with something in it has light and dark.
    float sum = 0, squares = 0;
    int count = 0;
    for (int y = 0; y < kHeight; y += 8) {
      for (int x = 0; x < kWidth; x += 8) {
        const float b = Brightness(image.Pixel(x, y));
        sum += b;
        squares += b * b;
        ++count;
      }
    }
    const float mean = sum / static_cast<float>(count);
    EXPECT_GT(std::sqrt(squares / static_cast<float>(count) - mean * mean), 0.08f) << "a blank picture";

    EXPECT_GT(Share(image, 0, 0, kWidth, kHeight / 12, Sky), 0.6f) << "sky in the top rows";
    const float roadBelow = Share(image, 0, kHeight / 2, kWidth, kHeight, Road);
    EXPECT_GT(roadBelow, 0.1f) << "road below the centre";
    EXPECT_GT(roadBelow, 2 * Share(image, 0, 0, kWidth, kHeight / 3, Road)) << "the road lies below, not above";

    // The player's bus: its body's box seen through the camera lies on the picture, and
    // much of what shows inside it is its paint.
    engine::SceneObject* player = Player();
    ASSERT_NE(player, nullptr);
    engine::Camera* camera = ScreenCamera();
    ASSERT_NE(camera, nullptr);
    // The body's own box turned with the bus, so a bus in a bend does not take the road round
    // it into the box as the world-aligned bounds would.
    const engine::SceneObject* body = player->Find("Body");
    const engine::Bounds box = body->GetComponent<engine::MeshRenderer>()->mesh()->bounds();
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (int corner = 0; corner < 8; ++corner) {
      const Vec3 p = body->transform().TransformPoint(
          box.center + box.extents * Vec3(corner & 1 ? 1 : -1, corner & 2 ? 1 : -1, corner & 4 ? 1 : -1));
      const Vec3 s = camera->WorldToScreenPoint(p);
      ASSERT_GT(s.z, 0) << "the bus is behind the camera";
      x0 = std::min(x0, s.x);
      x1 = std::max(x1, s.x);
      y0 = std::min(y0, kHeight - s.y);
      y1 = std::max(y1, kHeight - s.y);
    }
    const float centreX = 0.5f * (x0 + x1), centreY = 0.5f * (y0 + y1);
    EXPECT_TRUE(centreX > 0 && centreX < kWidth && centreY > 0 && centreY < kHeight) << "the bus is off the picture";
    EXPECT_GT((x1 - x0) * (y1 - y0), 0.01f * kWidth * kHeight) << "the bus is a speck";
    EXPECT_GT(Share(image, static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1), static_cast<int>(y1), Paint),
              0.15f)
        << "the bus is hidden";
  }

  // The minimap inset: the overhead picture of the road, the player's green marker at its
  // centre, where the way ahead points up.
  void ExpectTheMinimap(const Image& image) {
    const engine::SceneObject* inset = scene().FindPath("HUD/Race Panel/Minimap/Map");
    ASSERT_NE(inset, nullptr);
    const engine::ui::Rect r = engine::ui::UILayout::ScreenRect(*inset, kWidth, kHeight);
    ASSERT_GT(r.width, 100.0f) << "a thumb-sized map";
    const int x0 = static_cast<int>(r.x), x1 = static_cast<int>(r.x + r.width);
    const int y0 = static_cast<int>(kHeight - r.y - r.height), y1 = static_cast<int>(kHeight - r.y);
    EXPECT_LT(Share(image, x0, y0, x1, y1, [](const Color& c) { return Brightness(c) < 0.05f; }), 0.2f) << "a black map";
    EXPECT_GT(Share(image, x0, y0, x1, y1, Road), 0.03f) << "no road on the map";
    const int cx = (x0 + x1) / 2, cy = (y0 + y1) / 2, reach = static_cast<int>(r.width / 8);
    auto marker = [](const Color& c) { return c.g > 0.65f && c.r < 0.45f && c.b < 0.5f; };
    EXPECT_GT(Share(image, cx - reach, cy - reach, cx + reach, cy + reach, marker), 0.02f) << "no player marker mid-map";
  }

  void ExpectWithinBudget() {
    const engine::RenderStats& stats = renderer_->stats();
    EXPECT_LE(stats.drawCalls, kDrawCallBudget);
    EXPECT_GT(stats.drawCalls, 10) << "the scene drew next to nothing";
    EXPECT_GT(stats.renderersCulled, 0) << "nothing was culled";
  }

  std::unique_ptr<engine::OffscreenRenderer> renderer_;
};

TEST_F(RaceScenePicturesTest, TheGridBeforeTheStartAndTheRaceTwentySecondsInShowSkyRoadAndThePlayersBus) {
  engine::Random::Global().Seed(1);
  HeadlessRace::Settings settings;
  settings.opponents = 7;
  settings.laps = 3;
  settings.raceTimeCap = 20;
  HeadlessRace race(engine(), settings);
  Image start;
  double loadedAt = -1;
  const auto outcome = race.Run([&](const std::vector<nlohmann::json>&, double) {
    if (loadedAt < 0) loadedAt = engine::Time::timeAsDouble();
    // On the grid with the countdown running.
    if (start.empty() && engine::Time::timeAsDouble() - loadedAt >= 5.5) {
      start = renderer_->Render(scene());
      ExpectWithinBudget();
      // Judged now, with the bus and the camera where the picture shows them.
      SCOPED_TRACE("at the start");
      ExpectARaceOnScreen(start);
    }
  });
  ASSERT_EQ(outcome, HeadlessRace::Outcome::TimedOut) << "the race ran its 20 s";
  ASSERT_EQ(race.Racers().size(), 8u);
  ASSERT_FALSE(start.empty());
  Keep(start, "GamePlay-start-1280x720.png");
  const Image racing = renderer_->Render(scene());
  ExpectWithinBudget();
  SCOPED_TRACE("20 s into the race");
  ExpectARaceOnScreen(racing);
  ExpectTheMinimap(racing);
  Keep(racing, "GamePlay-20s-1280x720.png");
}

TEST_F(RaceScenePicturesTest, EveryLayoutWithItsSceneryStaysWithinTheDrawCallBudget) {
  // One race type for each of the four layouts.
  for (const auto type : {RaceManager::RaceType::Circuit, RaceManager::RaceType::LapKnockout,
                          RaceManager::RaceType::TimeTrial, RaceManager::RaceType::SpeedTrap}) {
    SCOPED_TRACE(HeadlessRace::NameOf(type));
    engine::Random::Global().Seed(2);
    HeadlessRace::Settings settings;
    settings.type = type;
    settings.opponents = 7;
    const HeadlessRace race(engine(), settings);  // leaves the race's settings where the scene reads them
    engine().LoadScene(settings.scene);
    RunSeconds(2);
    renderer_->Render(scene());
    ExpectWithinBudget();
  }
}

}  // namespace
