/*
 * Checks mesh data in three ways: built-in shapes against a table of sizes and bounds, hand-made
 * arrays through the setters, and JSON values through the field codec. Broken arrays are first
 * accepted by a mesh and then described by Problem(), while the codec turns the same kind of fault
 * into a LevelDataError that carries the file, object path and field from its LoadContext.
 * Triangle winding ties the groups together, since normals and outward faces are both judged from
 * it.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/LevelDataError.h"
#include "engine/core/Reflection.h"
#include "engine/render/Mesh.h"
#include "engine/render/Primitives.h"
#include "support/EngineTest.h"

namespace {

using engine::Mesh;
using engine::Vec3;

// The name is both the key for ByName and the suffix of the generated test's name, so it has to
// stay unique and free of spaces and punctuation.
struct PrimitiveCase {
  const char* name;
  size_t vertices;
  size_t triangles;
  Vec3 min, max;
};

class PrimitiveTest : public ::testing::TestWithParam<PrimitiveCase> {};

TEST_P(PrimitiveTest, HasItsShapeUnitNormalsAndOutwardFaces) {
  const PrimitiveCase& c = GetParam();
  std::shared_ptr<Mesh> mesh = engine::Primitives::ByName(c.name);
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(mesh->Problem(), "");
  EXPECT_EQ(mesh->vertexCount(), c.vertices);
  EXPECT_EQ(mesh->triangleCount(), c.triangles);
  EXPECT_EQ(mesh->normals().size(), mesh->vertexCount());
  EXPECT_EQ(mesh->uv().size(), mesh->vertexCount());
  for (int axis = 0; axis < 3; ++axis) {
    EXPECT_NEAR(mesh->bounds().min()[axis], c.min[axis], 1e-5f) << axis;
    EXPECT_NEAR(mesh->bounds().max()[axis], c.max[axis], 1e-5f) << axis;
  }
  for (const Vec3& n : mesh->normals()) EXPECT_NEAR(glm::length(n), 1.0f, 1e-5f);
  // Every face winds counter-clockwise about its outward normal and agrees with its
  // vertices' normals (the shapes are convex, or flat for the plane and quad).
  const auto& v = mesh->vertices();
  const auto& t = mesh->triangles();
  for (size_t k = 0; k < t.size(); k += 3) {
    // For corners (0,0,0), (0,0,1), (1,0,0) the edges are (0,0,1) and (1,0,0), and their cross
    // product is (0,1,0): that order faces up.
    const Vec3 face = glm::cross(v[t[k + 1]] - v[t[k]], v[t[k + 2]] - v[t[k]]);
    const Vec3 normals = mesh->normals()[t[k]] + mesh->normals()[t[k + 1]] + mesh->normals()[t[k + 2]];
    // Strictly above zero also rejects a triangle without area, whose cross product is zero. The
    // summed normals need no averaging because the sign alone matters.
    ASSERT_GT(glm::dot(face, normals), 0.0f) << c.name << " triangle " << k / 3;
  }
}

// Where a grid makes the shape, rows times columns give the vertices: the plane's 121 are 11 × 11,
// and its 200 triangles are 10 × 10 squares of two. The sphere comes to 425 vertices and 768 - 48
// = 720 triangles.
INSTANTIATE_TEST_SUITE_P(
    Primitives, PrimitiveTest,
    ::testing::Values(PrimitiveCase{"Cube", 24, 12, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
                      PrimitiveCase{"Plane", 121, 200, {-5, 0, -5}, {5, 0, 5}},
                      PrimitiveCase{"Quad", 4, 2, {-0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}},
                      // side rows of 25 (the seam repeats) and two fans of 24 around a centre
                      PrimitiveCase{"Cylinder", 50 + 2 * 25, 48 + 48, {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
                      // 17 rows of 25; the poles' slivers are dropped
                      PrimitiveCase{"Sphere", 17 * 25, 16 * 24 * 2 - 2 * 24, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
                      PrimitiveCase{"Capsule", 18 * 25, 17 * 24 * 2 - 2 * 24, {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}}),
    [](const ::testing::TestParamInfo<PrimitiveCase>& p) { return std::string(p.param.name); });

// Empty normals are valid, but a partly filled array is not. Indices must come in threes and lie
// from 0 to the vertex count less one, so 3 is already too high for three vertices.
TEST(MeshTest, ProblemsNameTheBrokenArray) {
  struct Case {
    std::vector<Vec3> normals;
    std::vector<int> triangles;
    const char* problem;
  } cases[] = {
      {{}, {0, 1, 2}, ""},
      {{{0, 1, 0}}, {0, 1, 2}, "normals: 1 for 3 vertices"},
      {{}, {0, 1}, "triangles: 2 indices is not whole triangles"},
      {{}, {0, 1, 3}, "triangles[2]: index 3 is not one of the 3 vertices"},
      {{}, {0, -1, 2}, "triangles[1]: index -1 is not one of the 3 vertices"},
  };
  for (const Case& c : cases) {
    Mesh mesh;
    mesh.SetVertices({{0, 0, 0}, {0, 0, 1}, {1, 0, 0}});
    mesh.SetNormals(c.normals);
    mesh.SetTriangles(c.triangles);
    EXPECT_EQ(mesh.Problem(), c.problem);
  }
}

TEST(MeshTest, ChangesBumpTheVersionAndMoveTheBoundsUnlessFixed) {
  Mesh mesh;
  mesh.SetVertices({{0, 0, 0}, {2, 4, 6}});
  EXPECT_EQ(mesh.bounds().center, Vec3(1, 2, 3));
  const uint64_t before = mesh.version();
  mesh.SetTriangles({0, 1, 1});
  EXPECT_GT(mesh.version(), before);
  // The second value is the extents, not the size. Once set by hand the bounds stay put: the lone
  // vertex that follows would otherwise shrink the extents to zero.
  mesh.SetBounds({{0, 0, 0}, {5000, 5000, 5000}});
  mesh.SetVertices({{100, 0, 0}});
  EXPECT_EQ(mesh.bounds().extents, Vec3(5000));
}

TEST(MeshTest, RecalculatedNormalsFaceTheWindingSide) {
  Mesh mesh;
  mesh.SetVertices({{0, 0, 0}, {0, 0, 1}, {1, 0, 0}});
  mesh.SetTriangles({0, 1, 2});
  mesh.RecalculateNormals();
  for (const Vec3& n : mesh.normals()) EXPECT_EQ(n, Vec3(0, 1, 0));
}

class MeshFieldTest : public testing_support::EngineTest {
 protected:
  // Goes through the codec as a scene's field would, with a context whose three names the error
  // test expects to get back.
  std::shared_ptr<const Mesh> Read(const engine::Json& value) {
    engine::LoadContext context;
    context.file = "Scene.json";
    context.objectPath = "Track/Road";
    context.field = "mesh";
    std::shared_ptr<const Mesh> mesh;
    engine::FieldCodec<std::shared_ptr<const Mesh>>::Read(mesh, value, context);
    return mesh;
  }
};

TEST_F(MeshFieldTest, NamesAndInlineArraysReadAsMeshes) {
  EXPECT_EQ(Read("Cube"), Read("Cube"));  // shared
  EXPECT_EQ(Read("Cube")->vertexCount(), 24u);
  // No normals are given here, so the upward normal checked below has to be computed from the
  // winding.
  auto triangle = Read(engine::Json::parse(R"({"vertices": [[0,0,0],[0,0,1],[1,0,0]], "triangles": [0,1,2]})"));
  ASSERT_NE(triangle, nullptr);
  EXPECT_EQ(triangle->triangleCount(), 1u);
  EXPECT_EQ(triangle->normals()[0], Vec3(0, 1, 0));
  EXPECT_EQ(Read(nullptr), nullptr);
}

TEST_F(MeshFieldTest, BadMeshValuesAreErrorsNamingTheField) {
  struct Case {
    const char* json;
    const char* message;
  } cases[] = {
      {R"("Cubee")", "no mesh named 'Cubee'"},
      {R"("models/missing.obj")", "models/missing.obj: cannot read the file"},
      {R"("../outside.obj")", "../outside.obj: not a path inside the assets folder"},
      {R"({"vertices": [[0,0,0]], "triangles": [0, 0, 1]})", "mesh triangles[2]: index 1 is not one of the 1 vertices"},
      {R"({"vertex": []})", "unknown key of a mesh"},
      {R"(12)", "expected a mesh name or mesh arrays"},
  };
  // A value that is wrongly accepted adds a failure without ending the loop, so the remaining
  // cases still run.
  for (const Case& c : cases) {
    try {
      Read(engine::Json::parse(c.json));
      ADD_FAILURE() << c.json << " was accepted";
    } catch (const engine::LevelDataError& e) {
      EXPECT_EQ(e.file(), "Scene.json");
      EXPECT_EQ(e.objectPath(), "Track/Road");
      EXPECT_NE(e.message().find(c.message), std::string::npos) << e.what();
    }
  }
}

}  // namespace
