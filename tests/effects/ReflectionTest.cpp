/*
 * Checks the planar mirror from its arithmetic up to drawn pixels. The first tests need no
 * drawing: they test the reflection matrix and the volume that decides what a mirror can show. The
 * ReflectionTest fixture renders a small scene offscreen, where Reflection makes a companion
 * camera for each viewer, draws the mirrored view into a texture and hands that to the water's
 * material. The tests then read pixels, draw counts and the companions themselves. The stored
 * graphics level decides whether any of this happens, so several tests change it between renders.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "effects/Reflection.h"
#include "engine/core/Scene.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Image.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/OffscreenRenderer.h"
#include "engine/render/Primitives.h"
#include "engine/render/Screen.h"
#include "engine/render/Shader.h"
#include "engine/render/Skybox.h"
#include "support/GameTest.h"

namespace {

using engine::Color;
using engine::Vec3;
using engine::Vec4;

// Where the camera at (0, 6, -6) sees the block's mirror image (0, -1.5, 3) in the water: the line
// drops 7.5 in all and reaches y = 0 after 6 / 7.5 = 0.8 of the way, at z = -6 + 0.8 * 9 = 1.2.
// Moving the camera or the block in the fixture means working this out again.
constexpr Vec3 kMirroredBlock{0, 0, 1.2f};

TEST(ReflectionMathTest, TheReflectionMatrixMirrorsPointsAcrossThePlane) {
  // The plane y = 2 (normal up, d = -2).
  engine::Mat4 m(0.0f);
  // The matrix goes in as all zeros, so each nonzero entry the checks depend on must be written by
  // the call.
  Reflection::CalculateReflectionMatrix(m, Vec4(0, 1, 0, -2));
  struct Case {
    Vec3 point, mirrored;
  };
  // A point's new height is 2 * 2 - y: 5 becomes -1 and 0 becomes 4, while a point on the plane
  // stays where it is.
  for (const Case& c : {Case{{0, 5, 0}, {0, -1, 0}}, Case{{3, 2, -4}, {3, 2, -4}}, Case{{1, 0, 7}, {1, 4, 7}}}) {
    const Vec3 got = Vec3(m * Vec4(c.point, 1));
    EXPECT_NEAR(glm::length(got - c.mirrored), 0, 1e-5f) << c.point.y;
  }
  EXPECT_FLOAT_EQ(Reflection::sgn(-3), -1);
  EXPECT_FLOAT_EQ(Reflection::sgn(0), 0);
}

// What a 10 m square mirror at y = 0 can show to an eye at (0, 6, -6): the eye's image sits
// under it at (0, -6.04, -6), and a thing shows when the line from there to it crosses the square.
class ReflectionVolumeTest : public testing_support::GameTest {};

TEST_F(ReflectionVolumeTest, OnlyWhatTheOutlineCanShowIsInside) {
  engine::SceneObject* surface = Create("Mirror");
  surface->AddComponent<engine::MeshFilter>()->mesh = engine::Primitives::ByName("Plane");
  surface->AddComponent<engine::MeshRenderer>();
  Reflection* mirror = surface->AddComponent<Reflection>();
  mirror->reflectionDistance = 120;
  const engine::Frustum volume = mirror->MirrorVolume({0, 6, -6}, Vec4(0, 1, 0, -mirror->m_ClipPlaneOffset));
  struct Case {
    const char* what;
    Vec3 at;
    bool shows;
  };
  // The square reaches from -5 to 5 in x and z. Seen from the eye's image, the first case crosses
  // the water near z = 1.2, inside; the one at the side crosses near x = 16, and the one past the
  // far shore near z = 10.6, both outside. The last two both cross near the middle, so only the
  // reach of 120 separates them: they lie about 85 and 255 units from the image.
  for (const Case& c : {Case{"above the water, seen in it", {0, 1.5f, 3}, true},
                        Case{"below the surface", {0, -1.5f, 3}, false},
                        Case{"off to the side", {20, 1.5f, 3}, false},
                        Case{"behind the viewer", {0, 1.5f, -20}, false},
                        Case{"past the far shore, low", {0, 0.5f, 12}, false},
                        Case{"far along the line of sight, within reach", {0, 54, 54}, true},
                        Case{"far along the line of sight, beyond reach", {0, 174, 174}, false}}) {
    EXPECT_EQ(volume.Intersects(engine::Bounds{c.at, Vec3(0.2f)}), c.shows) << c.what;
  }
}

// A mirror lying at y = 0 facing up, a camera above it looking down at it, and a red block
// hovering over it; drawn offscreen.
class ReflectionTest : public testing_support::GameTest {
 protected:
  static constexpr int kSize = 96;

  void SetUp() override {
    std::string error;
    engine::Screen::SetSize(kSize, kSize);
    renderer_ = engine::OffscreenRenderer::Create(kSize, kSize, {}, error);
    // Skipping here leaves out the test body, but TearDown still runs, with renderer_ null and the
    // screen size already changed.
    if (!renderer_) GTEST_SKIP() << "no offscreen GL context here: " << error;
    camera = AddCamera("Camera", {0, 6, -6}, {45, 0, 0});
    engine::SceneObject* surface = Create("Mirror");
    surface->layer = Reflection::kWaterLayer;
    surface->AddComponent<engine::MeshFilter>()->mesh = engine::Primitives::ByName("Plane");
    water = surface->AddComponent<engine::MeshRenderer>();
    auto material = std::make_shared<engine::Material>(engine::Shader::Find("Reflective"));
    // With black water at full reflection strength, any colour found on the surface comes from the
    // mirror. The red block and the blue background use separate channels, so a pixel tells which
    // of them it shows.
    material->color = Color::Black();
    material->SetFloat("_ReflectionStrength", 1);
    water->materials = {material};
    mirror = surface->AddComponent<Reflection>();
    engine::SceneObject* block = Create("Block");
    block->transform().localPosition = {0, 1.5f, 3};
    block->AddComponent<engine::MeshFilter>()->mesh = engine::Primitives::ByName("Cube");
    auto red = std::make_shared<engine::Material>(engine::Shader::Find("Unlit"));
    red->color = Color::Red();
    block->AddComponent<engine::MeshRenderer>()->materials = {red};
    RunFrames(1);
  }
  void TearDown() override {
    renderer_.reset();
    // The screen size is shared by all tests in the process, so it has to go back.
    engine::Screen::SetSize(engine::Screen::kHeadlessWidth, engine::Screen::kHeadlessHeight);
  }

  engine::Camera* AddCamera(const std::string& name, const Vec3& at, const Vec3& euler) {
    engine::SceneObject* object = Create(name);
    object->transform().localPosition = at;
    object->transform().localRotation = engine::math::FromEuler(euler);
    auto* view = object->AddComponent<engine::Camera>();
    view->clearFlags = engine::CameraClearFlags::SolidColor;
    view->backgroundColor = {0, 0, 1, 1};
    return view;
  }
  Color AtScreen(const engine::Image& image, const Vec3& world) const {
    const Vec3 p = camera->WorldToScreenPoint(world);
    // Screen points count y from the bottom and image rows from the top: in a 96 pixel image, y =
    // 0 is row 95.
    return image.Pixel(static_cast<int>(p.x), image.height() - 1 - static_cast<int>(p.y));
  }

  std::unique_ptr<engine::OffscreenRenderer> renderer_;
  engine::Camera* camera = nullptr;
  engine::MeshRenderer* water = nullptr;
  Reflection* mirror = nullptr;
};

TEST_F(ReflectionTest, TheSurfaceShowsWhatStandsAboveItMirroredAndNothingBelow) {
  const engine::Image image = renderer_->Render(scene());
  // The block's mirror image hangs under the surface at (0, -1.5, 3); the sight line to it from
  // the camera meets the water at z = 1.2, and there the water is red. Beside it the water
  // shows the mirrored background.
  const Color mirrored = AtScreen(image, kMirroredBlock);
  EXPECT_GT(mirrored.r, 0.6f) << "the block in the water";
  EXPECT_LT(mirrored.b, 0.3f);
  const Color open = AtScreen(image, {-3.5f, 0, -2});
  EXPECT_GT(open.b, 0.6f) << "the sky colour in the water";
  ASSERT_NE(mirror->m_ReflectionTexture, nullptr);
  EXPECT_EQ(mirror->m_ReflectionTexture->width(), 256);
  EXPECT_EQ(water->materials[0]->GetTexture("_ReflectionTex").get(), mirror->m_ReflectionTexture.get());
  ASSERT_EQ(mirror->m_ReflectionCameras.size(), 1u);
  const engine::Camera* companion = mirror->m_ReflectionCameras.begin()->second.get();
  ASSERT_NE(companion, nullptr);
  EXPECT_FALSE(companion->enabled()) << "it draws only when the surface asks";
  // The companion leaves out the water layer, so the mirror is never drawn into its own texture.
  EXPECT_EQ(companion->cullingMask & (1 << Reflection::kWaterLayer), 0);
  // These three are global. A mirrored view turns the winding of triangles around, so a culling
  // flag left inverted would spoil whatever is drawn next.
  EXPECT_FALSE(Reflection::s_InsideRendering);
  EXPECT_FALSE(engine::Graphics::invertCulling());
  EXPECT_TRUE(engine::Graphics::shadowsAllowed());
}

TEST_F(ReflectionTest, QualityPicksTheTextureSizeAndEachViewerGetsItsOwnCompanion) {
  renderer_->Render(scene());
  const engine::RenderTexture* first = mirror->m_ReflectionTexture.get();
  renderer_->Render(scene());
  EXPECT_EQ(mirror->m_ReflectionTexture.get(), first) << "kept while the quality stays";
  mirror->reflectionQuality = Reflection::ReflectionQuality::High;
  renderer_->Render(scene());
  EXPECT_EQ(mirror->m_ReflectionTexture->width(), 1024);
  EXPECT_EQ(mirror->m_TextureSize, 1024);

  AddCamera("Second", {0, 6, -7}, {40, 0, 0})->depth = 1;
  renderer_->Render(scene());
  EXPECT_EQ(mirror->m_ReflectionCameras.size(), 2u);
  mirror->SetEnabled(false);
  // The check for leftover objects below comes after a frame, once the companions' removal has
  // taken effect.
  RunFrames(1);
  EXPECT_TRUE(mirror->m_ReflectionCameras.empty());
  EXPECT_EQ(mirror->m_ReflectionTexture, nullptr);
  int companions = 0;
  // Companions would be roots of the scene, not children of the mirror, so they are looked for by
  // the start of their name.
  for (const engine::SceneObject* root : scene().roots()) companions += root->name.rfind("Mirror Refl Camera", 0) == 0;
  EXPECT_EQ(companions, 0);
}

TEST_F(ReflectionTest, NoCompanionForAHiddenSurfaceOrWhenTheGraphicsLevelIsTooLow) {
  water->SetEnabled(false);
  renderer_->Render(scene());
  EXPECT_TRUE(mirror->m_ReflectionCameras.empty());
  // Visible again, so from here on only the graphics level can keep the companion away.
  water->SetEnabled(true);

  // Nothing but a render follows each change of level, so the surface has to read the stored value
  // again when it is drawn.
  engine::Prefs::Current()->SetInt(Reflection::kGraphicLevelKey, 0);
  const engine::Image image = renderer_->Render(scene());
  EXPECT_TRUE(mirror->m_ReflectionCameras.empty()) << "weak phones skip the second view";
  // The strength is set to 0 on the material itself, so the designer's value must be remembered
  // for the way back up.
  EXPECT_FLOAT_EQ(water->materials[0]->GetFloat("_ReflectionStrength"), 0);
  const Color plain = AtScreen(image, kMirroredBlock);
  EXPECT_LT(plain.r, 0.2f) << "the water's own black, no block in it";

  engine::Prefs::Current()->SetInt(Reflection::kGraphicLevelKey, 2);
  renderer_->Render(scene());
  EXPECT_EQ(mirror->m_ReflectionCameras.size(), 1u);
  EXPECT_FLOAT_EQ(water->materials[0]->GetFloat("_ReflectionStrength"), 1) << "the designer's strength again";
}

// The companion draws only what the water can show, and no sky of its own: a green block
// low behind the far shore is in the mirrored view but not in the water, so it costs the
// mirror nothing; the red block adds its one draw while it hovers over the water.
TEST_F(ReflectionTest, TheMirrorDrawsOnlyWhatShowsInTheWater) {
  engine::SceneObject* aside = Create("Aside");
  aside->transform().localPosition = {0, 0.5f, 12};
  aside->AddComponent<engine::MeshFilter>()->mesh = engine::Primitives::ByName("Cube");
  auto green = std::make_shared<engine::Material>(engine::Shader::Find("Unlit"));
  green->color = Color::Green();
  aside->AddComponent<engine::MeshRenderer>()->materials = {green};
  engine::SceneObject* block = scene().Find("Block");
  struct Case {
    const char* where;
    Vec3 block;
    int mirrorDraws;
  };
  // The sideways case moves the block to x = 30, whose line from the eye's image crosses the water
  // plane near x = 24, far outside the square.
  for (const Case& c : {Case{"over the water", {0, 1.5f, 3}, 1}, Case{"far to the side", {30, 1.5f, 3}, 0}}) {
    block->transform().localPosition = c.block;
    engine::Prefs::Current()->SetInt(Reflection::kGraphicLevelKey, 0);
    renderer_->Render(scene());
    // The render at level 0 counts the viewer's draws alone. Taking it from the count at level 1
    // leaves the mirror's share, whatever the viewer itself sees of the two blocks.
    const int plain = engine::Graphics::lastFrame().drawCalls;
    engine::Prefs::Current()->SetInt(Reflection::kGraphicLevelKey, 1);
    renderer_->Render(scene());
    EXPECT_EQ(engine::Graphics::lastFrame().drawCalls - plain, c.mirrorDraws) << c.where;
    // The companion counts as a camera even when it has nothing to draw.
    EXPECT_EQ(engine::Graphics::lastFrame().cameras, 2) << c.where;
  }
}

// Where nothing stands above the water it shows the viewer's own sky, bounced off the
// surface, without the companion drawing a second sky.
TEST_F(ReflectionTest, EmptyWaterShowsTheViewersSky) {
  auto sky = std::make_shared<engine::Material>(engine::Shader::Find("Skybox"));
  // All three bands are green and the sun and clouds are off, so the expected colour does not
  // depend on where the bounced ray meets the sky.
  for (const char* band : {"_SkyColor", "_HorizonColor", "_GroundColor"}) sky->SetColor(band, Color::Green());
  sky->SetFloat("_SunSize", 0);
  sky->SetFloat("_CloudCover", 0);
  camera->clearFlags = engine::CameraClearFlags::Skybox;
  camera->object().AddComponent<engine::Skybox>()->material = sky;
  const engine::Image image = renderer_->Render(scene());
  const Color open = AtScreen(image, {-3.5f, 0, -2});
  EXPECT_GT(open.g, 0.6f) << "the sky in the water";
  // The camera's background colour is still blue, so a low blue shows that the water took the sky
  // and not the clear colour.
  EXPECT_LT(open.b, 0.2f);
  EXPECT_GT(AtScreen(image, kMirroredBlock).r, 0.6f) << "and the block over it";
  // The viewer: sky, water and block; the companion: the block alone.
  EXPECT_EQ(engine::Graphics::lastFrame().drawCalls, 4);
}

}  // namespace
