/*
 * Checks how materials are read from files, from JSON text and from level data, and how renderers
 * share them. File loads give shared objects, while bad input gives a null result with an error,
 * or an exception when it comes through level data. The tests also cover textures loaded while
 * drawing is off, properties that depend on the shader, and the private copy a renderer makes
 * before its material is changed.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/LevelDataError.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Graphics.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"
#include "engine/render/MeshRenderer.h"
#include "support/EngineTest.h"

namespace {

using engine::Material;

class MaterialTest : public testing_support::EngineTest {
 protected:
  // The relative material and texture names in these tests are looked up under this folder.
  MaterialTest() : EngineTest(OMNIBUS_TEST_FIXTURES "/render") {}
};

TEST_F(MaterialTest, AMaterialFileGivesShaderValuesAndTexture) {
  auto body = Material::Load("materials/Body.json");
  ASSERT_NE(body, nullptr);
  // Loading the same file again gives the same object, not an equal copy.
  EXPECT_EQ(body, Material::Load("materials/Body.json"));
  EXPECT_EQ(body->shader->name(), "Standard");
  // The channels are fractions of 255, so a byte of 128 becomes about 0.502.
  EXPECT_EQ(body->color, (engine::Color{1, 128 / 255.0f, 0, 1}));
  EXPECT_FLOAT_EQ(body->GetFloat("_Glossiness"), 0.7f);
  EXPECT_EQ(body->GetColor("_EmissionColor"), engine::Color::Black());  // the shader's default
  ASSERT_NE(body->mainTexture, nullptr);
  EXPECT_EQ(body->mainTexture->width(), 2);
  // Rows are stored bottom-up: the first pixel is the file's bottom-left (blue).
  const auto& px = body->mainTexture->pixels();
  // Each pixel takes four bytes, in the order red, green, blue, alpha. They are widened to int so
  // that a failure prints numbers instead of characters.
  EXPECT_EQ((std::vector<int>{px[0], px[1], px[2], px[3]}), (std::vector<int>{0, 0, 255, 255}));
  EXPECT_EQ(body->queue(), engine::Shader::kGeometryQueue);
}

// A run that draws nothing reads and checks its images but keeps no pixels; once something
// draws, the same image is read again with them.
TEST_F(MaterialTest, ATextureReadWhileNothingIsDrawnKeepsItsSizeButNoPixels) {
  // The setting is global, and a failed ASSERT leaves the test early. The destructor restores it
  // on that path too.
  struct Restore {
    ~Restore() { engine::Graphics::SetDrawsNothing(false); }
  } restore;
  engine::Graphics::SetDrawsNothing(true);
  auto unseen = engine::Texture::Load("textures/checker.png");
  ASSERT_NE(unseen, nullptr);
  EXPECT_EQ(unseen->width(), 2);
  EXPECT_TRUE(unseen->pixels().empty());
  std::string error;
  EXPECT_EQ(engine::Texture::LoadOrError("textures/garbage.png", error), nullptr) << "a broken image still fails";
  EXPECT_FALSE(error.empty());

  engine::Graphics::SetDrawsNothing(false);
  // The copy loaded without pixels must not be handed out again now that drawing is on, so this
  // load has to read the image anew.
  auto seen = engine::Texture::Load("textures/checker.png");
  ASSERT_NE(seen, nullptr);
  EXPECT_EQ(seen->pixels().size(), static_cast<size_t>(seen->width() * seen->height() * 4));
  EXPECT_EQ(engine::Texture::Load("textures/checker.png"), seen) << "and is shared from then on";
}

TEST_F(MaterialTest, AnUnknownShaderIsOneErrorNamingTheFile) {
  EXPECT_EQ(Material::Load("materials/BadShader.json"), nullptr);
  // The message quotes the shader name as the file spells it. Only the start is matched, so the
  // list of known shaders can grow, and the count below makes sure the failure is logged just
  // once.
  const auto lines = log.StartingWith("materials/BadShader.json: unknown shader 'Standrad' (known: Standard,");
  EXPECT_EQ(lines.size(), 1u);
}

TEST_F(MaterialTest, ANumberOutOfRangeIsOneErrorWithItsPlace) {
  EXPECT_EQ(Material::Load("materials/OutOfRange.json"), nullptr);
  EXPECT_EQ(log.Count(engine::LogLevel::Error, "materials/OutOfRange.json: a number out of range at line 1, column 28"), 1);
}

TEST_F(MaterialTest, BadMaterialValuesSayWhatIsWrong) {
  // Each text is valid JSON, so parsing succeeds and the error comes from checking the values. The
  // expected strings are only beginnings: for "red" just the key is fixed, and the rest of the
  // message may change.
  struct Case {
    const char* json;
    const char* error;
  } cases[] = {
      {R"({"shader": 3})", "'shader' must be a shader name"},
      {R"({"colour": [1, 0, 0]})", "unknown key 'colour'"},
      {R"({"color": "red"})", "'color': "},
      {R"({"shader": "Unlit", "floats": {"_Glossiness": 1}})", "shader 'Unlit' has no property '_Glossiness'"},
      {R"({"colors": {"_Glossiness": [1, 1, 1]}})", "property '_Glossiness' is not of that kind"},
      {R"({"texture": "textures/garbage.png"})", "'texture': textures/garbage.png: not a readable image"},
      {R"({"texture": "textures/none.png"})", "'texture': textures/none.png: cannot read the file"},
      {R"({"renderQueue": 9000})", "'renderQueue' must be -1..5000"},
      {R"([1])", "a material is a JSON object"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_EQ(Material::FromJson(engine::Json::parse(c.json), "m", error), nullptr) << c.json;
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // prefix test.
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.json << " gave: " << error;
  }
}

TEST_F(MaterialTest, PropertiesBelongToTheShader) {
  Material reflective(engine::Shader::Find("Reflective"));
  EXPECT_TRUE(reflective.HasProperty("_ReflectionTex"));
  EXPECT_FALSE(Material().HasProperty("_ReflectionTex"));
  reflective.SetColor("_Color", engine::Color::Red());
  // The "_Color" property and the color field are one value, so setting it by name shows up in the
  // field.
  EXPECT_EQ(reflective.color, engine::Color::Red());
  auto texture = std::make_shared<engine::RenderTexture>(256, 256, 16);
  reflective.SetTexture("_ReflectionTex", texture);
  EXPECT_EQ(reflective.GetTexture("_ReflectionTex"), texture);
  // A texture that was never set reads as null, and setting one texture property leaves the others
  // alone.
  EXPECT_EQ(reflective.GetTexture("_MainTex"), nullptr);
  Material ghost(engine::Shader::Find("Transparent/Diffuse"));
  // Transparency comes from the shader here, as the material's colour was never touched.
  EXPECT_TRUE(ghost.transparent());
}

TEST_F(MaterialTest, ARendererCopiesItsMaterialBeforeChangingIt) {
  auto shared = Material::Load("materials/Body.json");
  engine::SceneObject* a = Create("A");
  engine::SceneObject* b = Create("B");
  auto* ra = a->AddComponent<engine::MeshRenderer>();
  auto* rb = b->AddComponent<engine::MeshRenderer>();
  // One object now fills three slots on two renderers, so a change made in place would show on all
  // of them.
  ra->materials = {shared, shared};
  rb->materials = {shared};
  // The first call copies slot 0 and puts the copy in that slot. Later calls return the same copy,
  // so changes made through this pointer last.
  Material* own = ra->material();
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(ra->material(), own);  // made once
  own->shader = engine::Shader::Find("Transparent/Diffuse");
  own->color.a = 0.3f;
  EXPECT_EQ(own->name, "materials/Body.json (Instance)");
  // The other renderer still points at the loaded material, whose shader is unchanged although the
  // copy now has another.
  EXPECT_EQ(rb->sharedMaterial(), shared.get());
  EXPECT_EQ(shared->shader->name(), "Standard");
  EXPECT_EQ(ra->materials[1], shared);  // only the first slot was copied
  // Assigning a shared material again drops the copy.
  ra->SetSharedMaterial(shared);
  EXPECT_NE(ra->material(), own);
  // With no materials there is nothing to copy, so the result is null.
  EXPECT_EQ(engine::MeshRenderer().material(), nullptr);
}

TEST_F(MaterialTest, LevelDataNamesAMaterialFileOrWritesItsValues) {
  // These three values build the start of any error: "Demo.json: object 'Bus/Body': field
  // 'materials[0]': ", followed by the message of the material file itself.
  engine::LoadContext context;
  context.file = "Demo.json";
  context.objectPath = "Bus/Body";
  context.field = "materials[0]";
  std::shared_ptr<const Material> read;
  // A JSON object holds the material's values in place, while a string, as in the call further
  // down, names a material file.
  engine::FieldCodec<std::shared_ptr<const Material>>::Read(read, engine::Json::parse(R"({"shader": "Unlit", "color": "#00ff00"})"), context);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->shader->name(), "Unlit");
  EXPECT_EQ(read->color, engine::Color::Green());
  try {
    engine::FieldCodec<std::shared_ptr<const Material>>::Read(read, "materials/BadShader.json", context);
    // Reached only if nothing was thrown. Without it, a broken file that loaded quietly would let
    // the test pass.
    ADD_FAILURE() << "a broken material file was accepted";
  } catch (const engine::LevelDataError& e) {
    EXPECT_EQ(std::string(e.what()).rfind("Demo.json: object 'Bus/Body': field 'materials[0]': materials/BadShader.json: unknown shader 'Standrad'", 0), 0u) << e.what();
  }
}

}  // namespace
