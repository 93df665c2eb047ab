#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "engine/core/Log.h"
#include "engine/render/Mesh.h"
#include "engine/render/ObjParser.h"
#include "support/EngineTest.h"

namespace {

using engine::ObjParser;
using engine::Vec3;

class ObjFileTest : public testing_support::EngineTest {
 protected:
  ObjFileTest() : EngineTest(OMNIBUS_TEST_FIXTURES "/render") {}
};

TEST_F(ObjFileTest, AModelLoadsMirroredIntoOurAxesWithOutwardFaces) {
  auto mesh = engine::Mesh::Load("models/wedge.obj");
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(mesh, engine::Mesh::Load("models/wedge.obj"));
  // A quad (fanned into two triangles) and a triangle; corners with the same position,
  // texture coordinate and normal share a vertex.
  EXPECT_EQ(mesh->triangleCount(), 3u);
  EXPECT_EQ(mesh->vertexCount(), 7u);
  EXPECT_EQ(mesh->uv().size(), 7u);
  EXPECT_EQ(mesh->bounds().min(), Vec3(-1, 0, 0));
  EXPECT_EQ(mesh->bounds().max(), Vec3(0, 0, 1));
  const auto& v = mesh->vertices();
  const auto& t = mesh->triangles();
  for (size_t k = 0; k < t.size(); k += 3) {
    EXPECT_GT(glm::cross(v[t[k + 1]] - v[t[k]], v[t[k + 2]] - v[t[k]]).y, 0.0f);
  }
  for (const Vec3& n : mesh->normals()) EXPECT_EQ(n, Vec3(0, 1, 0));
}

TEST_F(ObjFileTest, AModelIsReadOnceWhileItsSceneIsActive) {
  // A template checked when its scene loads drops its models before its first copy asks
  // for them again: they stay loaded until another scene replaces this one.
  std::weak_ptr<const engine::Mesh> first = engine::Mesh::Load("models/wedge.obj");
  ASSERT_FALSE(first.expired());
  EXPECT_EQ(engine::Mesh::Load("models/wedge.obj"), first.lock());
  // The next scene keeps what it uses and lets the rest go.
  std::shared_ptr<const engine::Mesh> kept = first.lock();
  std::weak_ptr<const engine::Mesh> dropped = engine::Mesh::Load("Cube");
  engine().NewScene("Next");
  EXPECT_TRUE(dropped.expired());
  EXPECT_EQ(engine::Mesh::Load("models/wedge.obj"), kept);
  kept.reset();
  EXPECT_FALSE(first.expired());  // asked for again while "Next" is active
  engine().NewScene("After");
  EXPECT_TRUE(first.expired());
}

TEST_F(ObjFileTest, ABrokenFileIsOneErrorNamingItAndTheLine) {
  EXPECT_EQ(engine::Mesh::Load("models/broken.obj"), nullptr);
  EXPECT_EQ(log.Count(engine::LogLevel::Error, "models/broken.obj: line 3: face index 3 is not one of the 2 positions"), 1);
}

TEST(ObjParserTest, BrokenTextSaysWhatAndWhere) {
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"v 0 0 0\nv 1 0 0\nf 1 2\n", "line 3: a face needs at least 3 corners"},
      {"v 0 0 x\n", "line 1: 'x' is not a number"},
      {"v 0 0\n", "line 1: 'v' needs 3 numbers"},
      {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1/4 2 3\n", "line 4: face index 4 is not one of the 0 texture coordinates"},
      {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 0 1 2\n", "line 4: face index 0 is not one of the 3 positions"},
      {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf -4 1 2\n", "line 4: face index -4 is not one of the 3 positions"},
      {"v 0 0 0\ncurv 0 1 1 2\n", "line 2: unknown statement 'curv'"},
      {"v 0 0 0 1 0\n", "line 1: 'v' takes 3 numbers (4 with w), or 6 with a colour"},
      {"v 0 0 +1\n", "line 1: '+1' is not a number"},
      {"v 0 0 -\n", "line 1: '-' is not a number"},
      {"v 0 1..5 0\n", "line 1: '1..5' is not a number"},
      {"# nothing but a comment\nv 0 0 0\n", "no faces"},
  };
  for (const Case& c : cases) {
    const ObjParser::Result result = ObjParser::Parse(c.text, "test");
    EXPECT_EQ(result.mesh, nullptr) << c.text;
    EXPECT_EQ(result.error, c.error);
  }
}

TEST(ObjParserTest, NumbersReadExactlyAsTheFullDecimalParserReadsThem) {
  // Short decimals take a quick path; it must land on the very same float, including the
  // cases at its edges and those it leaves to the full parser.
  const char* numbers[] = {"0",          "-0",          "0.1",        "-0.0",       "1.5",       "5.",
                           ".5",         "-.5",         "0.30000001", "3.14159265", "16777215",  "16777216",
                           "16777217",   "-8388608.5",  "0.000123",   "123456789",  "1234567890", "0.0000000001",
                           "1e3",        "-2.5E-3",     "007.250",    "99999.999",  "0.33333334", "2.7182817"};
  for (const char* number : numbers) {
    const std::string text = std::string("v 0 ") + number + " 0\nv 1 0 0\nv 0 0 1\nf 1 2 3\n";
    const ObjParser::Result result = ObjParser::Parse(text, "numbers");
    ASSERT_NE(result.mesh, nullptr) << number << ": " << result.error;
    float expected = 0;
    std::from_chars(number, number + std::strlen(number), expected);
    bool found = false;
    for (const Vec3& v : result.mesh->vertices()) {
      if (v.x == 0 && v.z == 0) {
        found = true;
        EXPECT_EQ(std::bit_cast<uint32_t>(v.y), std::bit_cast<uint32_t>(expected)) << number;
      }
    }
    EXPECT_TRUE(found) << number;
  }
}

TEST(ObjParserTest, NormalsMissingFromTheFileAreComputed) {
  const ObjParser::Result result = ObjParser::Parse("v 0 0 0\r\nv 0 0 1\r\nv 1 0 0\r\nf 1 2 3\r\n", "crlf");
  ASSERT_NE(result.mesh, nullptr) << result.error;
  ASSERT_EQ(result.mesh->normals().size(), 3u);
  // Mirrored in x and rewound, the face still points up.
  EXPECT_EQ(result.mesh->normals()[0], Vec3(0, 1, 0));
}

TEST(ObjParserTest, PositionsMayCarryAColourAndTheRestStayWhite) {
  const ObjParser::Result result =
      ObjParser::Parse("v 0 0 0 1 0 0\nv 0 0 1 0 0.5 0\nv 1 0 0\nv 1 0 1\nf 1 2 3\nf 2 4 3\n", "painted");
  ASSERT_NE(result.mesh, nullptr) << result.error;
  const auto& vertices = result.mesh->vertices();
  const auto& colors = result.mesh->colors();
  ASSERT_EQ(colors.size(), vertices.size());
  for (size_t k = 0; k < vertices.size(); ++k) {
    const Vec3 v = vertices[k];
    const engine::Color expected = v == Vec3(0, 0, 0)   ? engine::Color{1, 0, 0, 1}
                                   : v == Vec3(0, 0, 1) ? engine::Color{0, 0.5f, 0, 1}
                                                        : engine::Color::White();
    EXPECT_EQ(colors[k], expected) << v.x << ", " << v.z;
  }
  // Without any colour the mesh has none, and draws in its material's colour alone.
  EXPECT_TRUE(ObjParser::Parse("v 0 0 0\nv 0 0 1\nv 1 0 0\nf 1 2 3\n", "plain").mesh->colors().empty());
}

}  // namespace
