/*
 * Renders small scenes without a display and judges the result by sampled pixels and by the
 * renderer's counters. The fixture sizes the screen and creates the renderer before a test body
 * runs, and the test is skipped where no context can be made. A test then builds cameras, lights
 * and meshes through the fixture's helpers, calls Render, and looks up world points in the
 * returned image. The counters describe the latest picture, so they have to be read before the
 * next Render. Screen size and quality settings are shared beyond one test and are put back
 * afterwards.
 */
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/OffscreenRenderer.h"
#include "engine/render/ParticleRenderer.h"
#include "engine/physics/ParticleEmitter.h"
#include "engine/render/Primitives.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Screen.h"
#include "support/EngineTest.h"

namespace {

using engine::Color;
using engine::Image;
using engine::Vec3;

// A plain mean of the three channels, ignoring alpha: pure green gives 1/3, and cyan 2/3.
float Brightness(const Color& c) { return (c.r + c.g + c.b) / 3.0f; }

// Pictures drawn with Mesa's software renderer (or any GL 3.3 core / GLES 3.0 context
// that can be made without a display).
class OffscreenRenderTest : public testing_support::EngineTest {
 protected:
  static constexpr int kWidth = 160;
  static constexpr int kHeight = 90;

  // Reads options_, so a derived fixture has to fill them in before calling this. Skipping here
  // keeps the test body from running with a null renderer_, though TearDown still runs.
  void SetUp() override {
    std::string error;
    engine::Screen::SetSize(kWidth, kHeight);
    renderer_ = engine::OffscreenRenderer::Create(kWidth, kHeight, options_, error);
    if (!renderer_) GTEST_SKIP() << "no offscreen GL context here: " << error;
  }
  void TearDown() override {
    renderer_.reset();
    engine::Screen::SetSize(engine::Screen::kHeadlessWidth, engine::Screen::kHeadlessHeight);
  }

  // The angles are in degrees: a positive x tilts the view down and a positive y turns it from +z
  // towards +x.
  engine::Camera* AddCamera(const Vec3& position, const Vec3& euler, engine::CameraClearFlags clear,
                            const Color& background = Color::Black()) {
    engine::SceneObject* object = Create("Camera");
    object->transform().localPosition = position;
    object->transform().localRotation = engine::math::FromEuler(euler);
    auto* camera = object->AddComponent<engine::Camera>();
    camera->clearFlags = clear;
    camera->backgroundColor = background;
    return camera;
  }
  // Filter and renderer sit on the same object, which is how the mesh and its material come
  // together. The renderer is returned so that a test can go on to change its flags, index range
  // or material.
  engine::MeshRenderer* AddMesh(const std::string& name, std::shared_ptr<const engine::Mesh> mesh,
                                std::shared_ptr<const engine::Material> material, const Vec3& position,
                                const Vec3& scale = Vec3(1)) {
    engine::SceneObject* object = Create(name);
    object->transform().localPosition = position;
    object->transform().localScale = scale;
    object->AddComponent<engine::MeshFilter>()->mesh = std::move(mesh);
    auto* renderer = object->AddComponent<engine::MeshRenderer>();
    renderer->materials = {std::move(material)};
    return renderer;
  }
  // Makes a new material at each call. Objects meant to share a draw call must therefore be handed
  // the same pointer, not two materials of equal colour.
  static std::shared_ptr<engine::Material> Flat(const char* shader, const Color& color) {
    auto material = std::make_shared<engine::Material>(engine::Shader::Find(shader));
    material->color = color;
    return material;
  }
  // The pixel where a world point shows, for the picture's top-down rows.
  static Color At(const Image& image, const engine::Camera& camera, const Vec3& world) {
    // Screen y counts up from the bottom while image rows count down from the top: with 90 rows, y
    // = 0.4 lands in row 89 and y = 89.9 in row 0.
    const Vec3 screen = camera.WorldToScreenPoint(world);
    // The z test matters because a point behind the camera can still project to coordinates inside
    // the picture. This is an EXPECT since a fatal assertion cannot be used in a function that
    // returns a value.
    EXPECT_TRUE(screen.x >= 0 && screen.y >= 0 && screen.x < image.width() && screen.y < image.height() && screen.z > 0)
        << "off the picture: " << world.x << ", " << world.y << ", " << world.z;
    return image.Pixel(static_cast<int>(screen.x), image.height() - 1 - static_cast<int>(screen.y));
  }

  engine::OffscreenRenderer::Options options_;
  std::unique_ptr<engine::OffscreenRenderer> renderer_;
};

// Alpha is left out of the comparison, so the alpha in an expected colour has no effect.
void ExpectColor(const Color& actual, const Color& expected, float tolerance, const std::string& where) {
  EXPECT_NEAR(actual.r, expected.r, tolerance) << where;
  EXPECT_NEAR(actual.g, expected.g, tolerance) << where;
  EXPECT_NEAR(actual.b, expected.b, tolerance) << where;
}

TEST_F(OffscreenRenderTest, TheDemoSceneShowsSkyGroundAndALitBus) {
  engine().LoadScene("RenderDemo");
  RunFrames(2);
  const Image image = renderer_->Render(scene());
  ASSERT_EQ(image.width(), kWidth);
  ASSERT_EQ(image.height(), kHeight);
  engine::Camera* camera = engine::Camera::main();
  ASSERT_NE(camera, nullptr);

  const Color sky = image.Pixel(kWidth / 2, 1);
  EXPECT_GT(sky.b, sky.r + 0.1f) << "the top is blue sky";
  const Color ground = image.Pixel(2, kHeight - 2);
  EXPECT_GT(ground.g, ground.b + 0.05f) << "the bottom-left corner is grass";

  // Of the body's two faces the camera sees, the one turned to the sun is the brighter.
  engine::SceneObject* body = scene().FindPath("Bus/Body");
  ASSERT_NE(body, nullptr);
  // A light shines along its forward axis, so the way back to the sun is the negated axis.
  const Vec3 toSun = -scene().Find("Sun")->transform().forward();
  // Below the windows, clear of the trim.
  const Vec3 back = body->transform().TransformPoint({0, -0.15f, -0.51f});
  const Vec3 side = body->transform().TransformPoint({-0.51f, -0.2f, -0.3f});
  const Vec3 backNormal = body->transform().TransformDirection({0, 0, -1});
  const Vec3 sideNormal = body->transform().TransformDirection({-1, 0, 0});
  // These two guard the comparison that follows: the back has to face the sun and the side has to
  // face away. If the scene's sun or bus is turned, the test stops here rather than at a puzzling
  // brightness.
  ASSERT_GT(glm::dot(backNormal, toSun), 0.2f);
  ASSERT_LT(glm::dot(sideNormal, toSun), 0.0f);
  EXPECT_GT(Brightness(At(image, *camera, back)), Brightness(At(image, *camera, side)) + 0.15f);

  // The road in the shadow of the body's shaded side is darker than the road behind the bus.
  const Vec3 sideMiddle = body->transform().TransformPoint({-0.5f, 0, 0});
  // Slides from the side's middle along the sunlight until y is 0. With a height of 1 and toSun =
  // (0.6, 0.8, 0) the factor is 1.25, which gives a shift of (-0.75, -1, 0).
  const Vec3 shadowed = sideMiddle - toSun * (sideMiddle.y / toSun.y);
  const Vec3 sunny = shadowed + backNormal * 7.0f;
  EXPECT_LT(Brightness(At(image, *camera, shadowed)), Brightness(At(image, *camera, sunny)) - 0.1f);

  const engine::RenderStats& stats = renderer_->stats();
  // The lower limit catches a picture in which little was drawn, the upper one a loss of batching.
  EXPECT_GT(stats.drawCalls, 5);
  EXPECT_LE(stats.drawCalls, 200);
  EXPECT_GT(stats.shadowCasters, 0);
}

TEST_F(OffscreenRenderTest, IdenticalMeshesDrawAsOneInstancedCallAndUnseenOnesAreCulled) {
  engine::Camera* camera = AddCamera({0, 40, -60}, {35, 0, 0}, engine::CameraClearFlags::SolidColor);
  // Far enough that the far plane cuts off no box: the most distant one is about 107 m from the
  // camera.
  camera->farClipPlane = 400;
  auto cube = engine::Primitives::Box();
  auto red = Flat("Standard", Color::Red());
  auto green = Flat("Standard", Color::Green());
  for (int k = 0; k < 400; ++k) {
    // Lays out 20 columns and 20 rows 2 m apart, x from -20 to 18 and z from 0 to 38. Odd k takes
    // red and even k green, so the materials alternate from box to box and 200 boxes share each
    // one.
    AddMesh("Box", cube, k % 2 ? red : green, {static_cast<float>(k % 20) * 2 - 20, 0.5f, static_cast<float>(k / 20) * 2});
  }
  // The camera stands at z = -60 and looks towards +z, so this box is behind it and accounts for
  // the single culled renderer.
  AddMesh("Behind", cube, red, {0, 0.5f, -100});
  renderer_->Render(scene());
  const engine::RenderStats& stats = renderer_->stats();
  EXPECT_EQ(stats.drawCalls, 2);  // one per material
  EXPECT_EQ(stats.renderersDrawn, 400);
  EXPECT_EQ(stats.renderersCulled, 1);
  // Triangles are counted per instance, not per call: two calls still report 4800.
  EXPECT_EQ(stats.triangles, 400 * 12);
}

// Parts of one static batch: neighbours end to end draw as one call, a gap between the
// parts seen splits it, and a part out of view costs nothing.
TEST_F(OffscreenRenderTest, NeighbouringPartsOfABatchDrawAsOneCall) {
  engine::Camera* camera = AddCamera({0, 20, -30}, {30, 0, 0}, engine::CameraClearFlags::SolidColor);
  auto batch = std::make_shared<engine::Mesh>("Row");
  std::vector<Vec3> vertices;
  std::vector<int> triangles;
  std::vector<engine::MeshRenderer*> parts;
  auto green = Flat("Unlit", Color::Green());
  // Five squares in a row along x, 6 m apart, each one part.
  for (int k = 0; k < 5; ++k) {
    const float x = static_cast<float>(k - 2) * 6;
    // Indices count from the start of the shared vertex array, so each square's have to be shifted
    // by the vertices already there: square 2 starts at vertex 8.
    const int first = static_cast<int>(vertices.size());
    for (const Vec3 corner : {Vec3(-2, 0, -2), Vec3(-2, 0, 2), Vec3(2, 0, 2), Vec3(2, 0, -2)}) vertices.push_back(corner + Vec3(x, 0, 0));
    for (const int i : {0, 1, 2, 0, 2, 3}) triangles.push_back(first + i);
  }
  batch->SetVertices(vertices);
  batch->SetTriangles(triangles);
  for (int k = 0; k < 5; ++k) {
    engine::MeshRenderer* part = AddMesh("Part", batch, green, {0, 0, 0});
    const float x = static_cast<float>(k - 2) * 6;
    // Square 3 owns indices 18 to 23 and the bounds from x = 4 to x = 8. Bounds of its own are
    // needed because the shared mesh's bounds span the whole row and could not tell which part is
    // in view.
    part->SetIndexRange(k * 6, 6, engine::Bounds::FromMinMax({x - 2, 0, -2}, {x + 2, 0, 2}));
    parts.push_back(part);
  }
  struct Case {
    const char* what;
    std::vector<bool> shown;
    int calls;
  };
  // Calls equal the runs of adjoining index ranges. Hiding the middle leaves 0-11 and 18-29, two
  // runs; every other square leaves 0-5, 12-17 and 24-29, three.
  for (const Case& c : {Case{"all five", {true, true, true, true, true}, 1},
                        Case{"the middle one hidden", {true, true, false, true, true}, 2},
                        Case{"every other one", {true, false, true, false, true}, 3}}) {
    for (size_t k = 0; k < parts.size(); ++k) parts[k]->SetEnabled(c.shown[k]);
    const Image image = renderer_->Render(scene());
    EXPECT_EQ(renderer_->stats().drawCalls, c.calls) << c.what;
    for (size_t k = 0; k < parts.size(); ++k) {
      // Samples the centre of each square. The background is black, so green above one half means
      // that the square itself was drawn, and the parts' gaps are not painted over by a merged
      // call.
      const Color seen = At(image, *camera, {static_cast<float>(k) * 6 - 12, 0, 0});
      EXPECT_EQ(seen.g > 0.5f, c.shown[k]) << c.what << ", square " << k;
    }
  }
  // A part reaching past its mesh's indices is not drawn.
  for (engine::MeshRenderer* part : parts) part->SetEnabled(true);
  // The batch has 30 indices, and this range would run from 24 to 35. The other four parts still
  // draw, two triangles each, which makes the 8 below.
  parts[4]->SetIndexRange(24, 12, engine::Bounds::FromMinMax({10, 0, -2}, {14, 0, 2}));
  renderer_->Render(scene());
  EXPECT_EQ(renderer_->stats().triangles, 8);
}

TEST_F(OffscreenRenderTest, ShadersLightFogAndBlendAsNamed) {
  engine::Camera* camera = AddCamera({0, 0, -5}, {0, 0, 0}, engine::CameraClearFlags::SolidColor, {0, 0, 1, 1});
  engine::SceneObject* sun = Create("Sun");
  sun->transform().localRotation = engine::math::LookRotation({0, 0, 1});  // shining straight at the quads
  auto* light = sun->AddComponent<engine::Light>();
  light->intensity = 0.5f;
  auto* settings = Create("Settings")->AddComponent<engine::RenderSettings>();
  settings->ambientLight = {0.25f, 0.25f, 0.25f, 1};
  auto quad = engine::Primitives::Quad();
  // Four quads side by side, each filling a quarter of the view's width.
  const float step = 2.0f * 5.0f * std::tan(glm::radians(30.0f)) * camera->aspect() / 4.0f;
  // At 5 m a vertical view of 60 degrees is about 10.26 m wide, so step is about 2.57 m. The
  // centres fall at -1.5, -0.5, 0.5 and 1.5 steps, and the scale of 0.9 leaves gaps between
  // neighbours.
  auto place = [&](int k, const char* shader, const Color& c) {
    return AddMesh(shader, quad, Flat(shader, c), {(static_cast<float>(k) - 1.5f) * step, 0, 0}, Vec3(step * 0.9f, 3, 1));
  };
  place(0, "Unlit", {0.8f, 0.2f, 0.1f, 1});
  // Without gloss the result is plain diffuse light: 0.25 ambient plus 0.5 sun falling head-on
  // gives the 0.75 expected below.
  place(1, "Standard", {1, 1, 1, 1})->material()->SetFloat("_Glossiness", 0);
  // The red is lit to 0.75 first and then blended by its alpha of 0.5, giving 0.375 red over half
  // of the blue background.
  place(2, "Transparent/Diffuse", {1, 0, 0, 0.5f});
  place(3, "Particles/Additive", {0, 1, 0, 1});
  Image image = renderer_->Render(scene());
  // Picks the middle of each quarter: x = 20, 60, 100 and 140. It holds image by reference, so
  // after the next Render it reads the fogged picture without being made again.
  auto column = [&](int k) { return image.Pixel(static_cast<int>((static_cast<float>(k) + 0.5f) * kWidth / 4), kHeight / 2); };
  ExpectColor(column(0), {0.8f, 0.2f, 0.1f, 1}, 0.02f, "unlit keeps its colour");
  ExpectColor(column(1), {0.75f, 0.75f, 0.75f, 1}, 0.03f, "ambient + sun × cos 0");
  ExpectColor(column(2), {0.375f, 0, 0.5f, 1}, 0.03f, "half of lit red over blue");
  ExpectColor(column(3), {0, 1, 1, 1}, 0.02f, "green added to blue");

  settings->fog = true;
  settings->fogColor = {1, 1, 0, 1};
  settings->fogStartDistance = 0;
  settings->fogEndDistance = 10;
  image = renderer_->Render(scene());
  // Fog grows with the distance from the camera, here a little over 5 m.
  const engine::Ray ray = camera->ScreenPointToRay({kWidth / 8.0f, kHeight / 2.0f, 0});
  // Stepping -origin.z / direction.z along the ray reaches the quads' plane at z = 0. The first
  // quad's centre is about 3.85 m to the side and 5 m ahead, so the distance is about 6.3 m and
  // the fog about 0.63.
  const float distance = glm::length(ray.GetPoint(-ray.origin.z / ray.direction.z) - camera->transform().position());
  const float fog = distance / 10;
  // Each channel moves from its own value towards yellow by the fog factor: at 0.63 the colour is
  // about (0.93, 0.70, 0.04).
  ExpectColor(column(0), {0.8f + 0.2f * fog, 0.2f + 0.8f * fog, 0.1f - 0.1f * fog, 1}, 0.03f, "fogged towards yellow");
  ASSERT_GT(fog, 0.5f);
}

TEST_F(OffscreenRenderTest, CamerasDrawInDepthOrderIntoTheirRectsAndTargets) {
  auto quad = engine::Primitives::Quad();
  // A camera that draws a red quad into a texture...
  auto texture = std::make_shared<engine::RenderTexture>(32, 32, 16);
  // Nothing is placed in front of this camera; the red is its clear colour, which fills the whole
  // texture.
  engine::Camera* offscreen = AddCamera({0, 100, -2}, {0, 0, 0}, engine::CameraClearFlags::SolidColor, Color::Red());
  offscreen->targetTexture = texture;
  offscreen->cullingMask = 1 << 8;
  // ...which a quad seen by the main camera shows.
  auto shows = Flat("Unlit", Color::White());
  shows->mainTexture = texture;
  // At 20 m a side the quad overfills the main camera's view, so the left half of the picture
  // shows nothing but the texture.
  AddMesh("Screen", quad, shows, {0, 0, 0}, Vec3(20, 20, 1));
  engine::Camera* main = AddCamera({0, 0, -5}, {0, 0, 0}, engine::CameraClearFlags::SolidColor, Color::Black());
  main->depth = 0;
  // The lower depth makes the texture camera draw before the main one, which needs the finished
  // texture in the same Render.
  offscreen->depth = -1;
  // A later camera with a depth clear draws over the right half only.
  engine::Camera* overlay = AddCamera({0, 0, -5}, {0, 180, 0}, engine::CameraClearFlags::SolidColor, Color::Green());
  // This camera is turned away from the quad, so its half holds just the green clear colour. It
  // comes last because its rect covers ground that the main camera has already drawn.
  overlay->depth = 1;
  overlay->rect = {0.5f, 0, 0.5f, 1};
  const Image image = renderer_->Render(scene());
  ExpectColor(image.Pixel(10, kHeight / 2), Color::Red(), 0.02f, "the texture the first camera drew");
  ExpectColor(image.Pixel(kWidth - 10, kHeight / 2), Color::Green(), 0.02f, "the overlay's half");
  EXPECT_EQ(renderer_->stats().cameras, 3);
}

// Stores the camera passed in beside the one that is current at that moment, because the current
// camera is null again by the time Render has returned.
class Listener : public engine::Component, public engine::RenderListener {
 public:
  std::vector<std::pair<engine::Camera*, engine::Camera*>> calls;  // argument, current
  void OnWillRenderObject(engine::Camera& camera) override { calls.emplace_back(&camera, engine::Camera::current()); }
};

TEST_F(OffscreenRenderTest, ObjectsHearWhenACameraIsAboutToDrawThemAndDynamicMeshesRedraw) {
  engine::Camera* camera = AddCamera({0, 0, -5}, {0, 0, 0}, engine::CameraClearFlags::SolidColor);
  auto mesh = std::make_shared<engine::Mesh>("Dynamic");
  mesh->MarkDynamic();
  mesh->SetVertices({{-10, -10, 0}, {-10, 10, 0}, {10, 10, 0}, {10, -10, 0}});
  mesh->SetTriangles({0, 1, 2, 0, 2, 3});
  mesh->SetColors(std::vector<Color>(4, Color::Red()));
  engine::MeshRenderer* shown = AddMesh("Shown", mesh, Flat("Unlit", Color::White()), {0, 0, 0});
  auto* listener = shown->object().AddComponent<Listener>();
  // Lies behind the camera, which stands at z = -5 and looks towards +z. A culled object must not
  // be told that it is about to be drawn.
  auto* unseen = AddMesh("Unseen", mesh, Flat("Unlit", Color::White()), {0, 0, -50})->object().AddComponent<Listener>();
  ExpectColor(renderer_->Render(scene()).Pixel(kWidth / 2, kHeight / 2), Color::Red(), 0.02f, "red vertices");
  ASSERT_EQ(listener->calls.size(), 1u);
  EXPECT_EQ(listener->calls[0].first, camera);
  EXPECT_EQ(listener->calls[0].second, camera);
  EXPECT_TRUE(unseen->calls.empty());
  EXPECT_EQ(engine::Camera::current(), nullptr);

  // Only the colours change, with vertices and triangles left alone, so the new picture shows that
  // a change to one array reaches the drawn mesh.
  mesh->SetColors(std::vector<Color>(4, Color::Green()));
  ExpectColor(renderer_->Render(scene()).Pixel(kWidth / 2, kHeight / 2), Color::Green(), 0.02f, "recoloured");
  // A mesh that breaks is not drawn, and says why once.
  mesh->SetTriangles({0, 1, 9});
  ExpectColor(renderer_->Render(scene()).Pixel(kWidth / 2, kHeight / 2), Color::Black(), 0.02f, "broken mesh");
  // Draws the broken mesh a second time, so that the count of 1 below proves the error is not
  // repeated for each picture.
  renderer_->Render(scene());
  EXPECT_EQ(log.Count(engine::LogLevel::Error, "Mesh 'Dynamic' cannot be drawn: triangles[2]: index 9 is not one of the 4 vertices"), 1);
}

TEST_F(OffscreenRenderTest, ParticlesDrawAsCameraFacingSquaresInOneCall) {
  // Seen from the side, so a square that did not turn to the camera would be a line.
  engine::Camera* camera = AddCamera({-6, 0, 0}, {0, 90, 0}, engine::CameraClearFlags::SolidColor);
  engine::SceneObject* smoke = Create("Smoke");
  auto* emitter = smoke->AddComponent<engine::ParticleEmitter>();
  // With emission off and no speed, the three particles from Emit are the whole effect and they
  // stay at the origin.
  emitter->emitting = false;
  emitter->startSpeed = 0;
  emitter->startSize = 2;
  emitter->startColor = {1, 0.5f, 0, 1};
  emitter->Emit(3);
  smoke->AddComponent<engine::ParticleRenderer>()->material = Flat("Particles", Color::White());
  const Image image = renderer_->Render(scene());
  // A square of size 2 reaches 1 m from its centre to an edge and about 1.41 m to a corner. The
  // first point is 0.71 m out and the second 1.5 m, so both hold however the square is rolled.
  ExpectColor(At(image, *camera, {0, 0.5f, 0.5f}), {1, 0.5f, 0, 1}, 0.02f, "inside a square");
  ExpectColor(At(image, *camera, {0, 1.5f, 0}), Color::Black(), 0.02f, "beyond its edge");
  EXPECT_EQ(renderer_->stats().drawCalls, 1);
}

// The same picture through the other ways of getting a context.
class OffscreenFlavourTest : public OffscreenRenderTest,
                             public ::testing::WithParamInterface<engine::OffscreenRenderer::Options> {
 protected:
  // The options must be in place first, because the base SetUp creates the renderer from them. It
  // also skips the combinations that this machine cannot provide.
  void SetUp() override {
    options_ = GetParam();
    OffscreenRenderTest::SetUp();
  }
};

TEST_P(OffscreenFlavourTest, DrawsTheDemoScene) {
  engine().LoadScene("RenderDemo");
  const Image image = renderer_->Render(scene());
  // Makes sure the context is of the kind asked for and not a quiet fallback to the other one.
  EXPECT_EQ(renderer_->gles(), GetParam().flavour == engine::GlFlavour::ES) << renderer_->description();
  const Color sky = image.Pixel(kWidth / 2, 1);
  EXPECT_GT(sky.b, sky.r + 0.1f) << renderer_->description();
  EXPECT_LE(renderer_->stats().drawCalls, 200);
}

INSTANTIATE_TEST_SUITE_P(
    Contexts, OffscreenFlavourTest,
    ::testing::Values(engine::OffscreenRenderer::Options{engine::GlFlavour::Core, engine::OffscreenPath::Sdl},
                      engine::OffscreenRenderer::Options{engine::GlFlavour::ES, engine::OffscreenPath::Sdl},
                      engine::OffscreenRenderer::Options{engine::GlFlavour::Core, engine::OffscreenPath::Egl},
                      engine::OffscreenRenderer::Options{engine::GlFlavour::ES, engine::OffscreenPath::Egl}),
    [](const ::testing::TestParamInfo<engine::OffscreenRenderer::Options>& p) {
      // Yields names such as GLES3OnEglPbuffer, made of letters and digits as test names require.
      return std::string(p.param.flavour == engine::GlFlavour::ES ? "GLES3" : "GL33Core") +
             (p.param.path == engine::OffscreenPath::Egl ? "OnEglPbuffer" : "OnSdlOffscreen");
    });

}  // namespace

namespace {

TEST_F(OffscreenRenderTest, CloudsCoverAsMuchOfTheSkyAsAskedAndNoneBelowTheHorizon) {
  // Tilted up 50 degrees with a view of 90, the bottom edge still looks 5 degrees above the
  // horizon, so the average below takes in sky alone.
  engine::Camera* camera = AddCamera({0, 1, 0}, {-50, 0, 0}, engine::CameraClearFlags::Skybox);  // looking up
  camera->fieldOfView = 90;
  auto* settings = Create("Settings")->AddComponent<engine::RenderSettings>();
  auto sky = std::make_shared<engine::Material>(engine::Shader::Find("Skybox"));
  // Removes the sun's disc, whose brightness would otherwise be counted as cloud.
  sky->SetFloat("_SunSize", 0);
  settings->skybox = sky;
  // The settings hold this same material, so changing its cover here is enough for the next Render
  // to show it.
  auto cloudy = [&](float cover) {
    sky->SetFloat("_CloudCover", cover);
    const Image image = renderer_->Render(scene());
    // How far the picture has gone from blue towards white.
    float white = 0;
    int total = 0;
    for (int y = 0; y < kHeight; y += 2) {
      for (int x = 0; x < kWidth; x += 2) {
        const Color c = image.Pixel(x, y);
        // Red serves as the measure of whiteness: it is low in blue sky and high in white cloud,
        // while blue is high in both.
        white += c.r;
        ++total;
      }
    }
    return white / static_cast<float>(total);
  };
  const float clear = cloudy(0);
  const float some = cloudy(0.45f);
  // Full cover comes last and stays set on the material, so the look at the ground below is made
  // under the heaviest clouds.
  const float overcast = cloudy(1);
  EXPECT_GT(some, clear + 0.02f);
  EXPECT_GT(overcast, some + 0.2f);

  // Looking down at the horizon: the ground half stays cloudless at any cover.
  camera->transform().localRotation = engine::math::FromEuler({30, 0, 0});
  // Tilted down 30 degrees, the bottom of the view looks about 75 degrees below the horizon, well
  // inside the ground half.
  const Image below = renderer_->Render(scene());
  const Color ground = below.Pixel(kWidth / 2, kHeight - 2);
  EXPECT_NEAR(ground.r, sky->GetColor("_GroundColor").r, 0.05f);
}

}  // namespace

namespace {

TEST_F(OffscreenRenderTest, TheFirstPictureWithNewTexturesIsLitAndShadowedLikeTheNext) {
  // A textured ground seen first in the frame, and a box casting a shadow onto it.
  AddCamera({0, 6, -12}, {25, 0, 0}, engine::CameraClearFlags::SolidColor);
  engine::SceneObject* sun = Create("Sun");
  sun->transform().localRotation = engine::math::FromEuler({50, 20, 0});
  auto* light = sun->AddComponent<engine::Light>();
  light->shadows = engine::LightShadows::Hard;
  light->shadowStrength = 1;
  auto* settings = Create("Settings")->AddComponent<engine::RenderSettings>();
  settings->ambientLight = {0.2f, 0.2f, 0.2f, 1};
  settings->shadowDistance = 40;
  auto ground = Flat("Standard", Color::White());
  // Cyan: no red, which is what a depth comparison against a colour texture would read.
  const std::vector<std::uint8_t> cyan = {0, 255, 255, 255, 0, 255, 255, 255, 0, 255, 255, 255, 0, 255, 255, 255};
  // Four opaque pixels of four bytes each, matching the 2 × 2 size.
  ground->mainTexture = std::make_shared<engine::Texture>("Cyan", 2, 2, cyan);
  ground->renderQueue = 1000;  // drawn first, so its texture goes up while the shadow map is bound
  // The ground is kept from casting, so the shadow casters counted at the end can come from the
  // box alone.
  AddMesh("Ground", engine::Primitives::Plane(), ground, {0, 0, 0}, Vec3(3))->castShadows = false;
  AddMesh("Box", engine::Primitives::Box(), Flat("Standard", Color::Red()), {0, 1, 2}, Vec3(2));

  // Has to be the first Render after the texture is made: an earlier picture would have uploaded
  // it already and hidden the case under test.
  const Image first = renderer_->Render(scene());
  const Image second = renderer_->Render(scene());
  // A corner of the ground far from the box's shadow.
  const Color lit = first.Pixel(4, kHeight - 4);
  // Cyan has no red, so its brightness cannot pass 2/3. Ambient light alone would give about 0.13,
  // which puts 0.5 well on the sunlit side.
  EXPECT_GT(Brightness(lit), 0.5f) << "in the sun on the first picture";
  ExpectColor(lit, second.Pixel(4, kHeight - 4), 0.02f, "the same on the second");
  EXPECT_GT(renderer_->stats().shadowCasters, 0);
}

}  // namespace

namespace {

TEST_F(OffscreenRenderTest, QualitySettingsTakeTheSunsShadowsAwayOrShortenThem) {
  engine::Camera* camera = AddCamera({0, 6, -12}, {25, 0, 0}, engine::CameraClearFlags::SolidColor);
  engine::SceneObject* sun = Create("Sun");
  sun->transform().localRotation = engine::math::FromEuler({50, 110, 0});  // shadows fall to the right
  auto* light = sun->AddComponent<engine::Light>();
  light->shadows = engine::LightShadows::Soft;
  light->shadowStrength = 1;
  auto* settings = Create("Settings")->AddComponent<engine::RenderSettings>();
  settings->ambientLight = {0.2f, 0.2f, 0.2f, 1};
  settings->shadowDistance = 40;
  AddMesh("Ground", engine::Primitives::Plane(), Flat("Standard", Color::White()), {0, 0, 0}, Vec3(3))->castShadows = false;
  AddMesh("Box", engine::Primitives::Box(), Flat("Standard", Color::Red()), {0, 1, 2}, Vec3(2));
  // Where the sun sees the middle of the box's top on the ground, clear of the box itself.
  const Vec3 toSun = -sun->transform().forward();
  // Follows the light from the top's middle at (0, 2, 2) down to y = 0, landing near (1.58, 0,
  // 1.43). The box ends at x = 1, so the point lies on open ground.
  const Vec3 shade = Vec3(0, 2, 2) - toSun * (2.0f / toSun.y);

  struct Case {
    const char* what;
    engine::QualitySettings quality;
    bool shadowed;
  };
  engine::QualitySettings none, small, near, hard;
  none.shadows = false;
  small.shadowMapSize = 512;
  near.shadowDistance = 0.1f;  // 4 m, short of the box
  hard.softShadows = false;
  // Full quality appears at both ends to show that switching shadows off or shortening them can be
  // undone on the same renderer. Ending on the defaults also leaves the shared quality settings as
  // other tests expect them.
  const Case cases[] = {{"full", {}, true}, {"none", none, false}, {"a small map", small, true},
                        {"a short distance", near, false}, {"hard", hard, true}, {"full again", {}, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine::Graphics::SetQuality(c.quality);
    const Image image = renderer_->Render(scene());
    // The picture's bottom-left corner is ground in full sun and serves as the reference, so the
    // check compares two points of one picture instead of relying on a fixed brightness.
    const float lit = Brightness(image.Pixel(4, kHeight - 4));
    const float under = Brightness(At(image, *camera, shade));
    if (c.shadowed) {
      EXPECT_LT(under, lit - 0.3f);
      EXPECT_GT(renderer_->stats().shadowCasters, 0);
    } else {
      EXPECT_NEAR(under, lit, 0.05f);
      // Shortening the distance must drop the casters as well as the visible shadow, so that no
      // work is spent on a box out of shadow range.
      EXPECT_EQ(renderer_->stats().shadowCasters, 0);
    }
  }
}

// Distance and density are held between 0 and 1, so 3 becomes 1 and -0.5 becomes 0. The map size
// is held between 256 and 4096, and 1000 becomes the power of two 1024.
TEST(QualitySettingsTest, ValuesOutOfRangeAreBroughtIn) {
  struct Case {
    int mapSize;
    float distance, density;
    int expectedMap;
    float expectedDistance, expectedDensity;
  };
  // NaN fails every ordered comparison, so a simple range check can let it through; here it has to
  // come out as 1, the full value.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Case cases[] = {{2048, 0.5f, 0.7f, 2048, 0.5f, 0.7f}, {1000, -1, 2, 1024, 0, 1}, {16, nan, nan, 256, 1, 1},
                        {1 << 20, 3, -0.5f, 4096, 1, 0}};
  for (const Case& c : cases) {
    engine::QualitySettings q;
    q.shadowMapSize = c.mapSize;
    q.shadowDistance = c.distance;
    q.sceneryDensity = c.density;
    engine::Graphics::SetQuality(q);
    EXPECT_EQ(engine::Graphics::quality().shadowMapSize, c.expectedMap) << c.mapSize;
    EXPECT_EQ(engine::Graphics::quality().shadowDistance, c.expectedDistance) << c.distance;
    EXPECT_EQ(engine::Graphics::quality().sceneryDensity, c.expectedDensity) << c.density;
  }
  // The quality settings are static and outlive this test, so the defaults are put back for
  // whatever runs next.
  engine::Graphics::SetQuality({});
}

}  // namespace
