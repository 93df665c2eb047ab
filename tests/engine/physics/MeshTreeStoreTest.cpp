/*
 * Checks that collision trees kept on disk leave the simulation unchanged to the last bit. Run
 * builds a scene with a mesh ground, rolls balls over it, casts rays at it and returns the results
 * as a list of floats. The tests take a reference before any tree folder is set, then point
 * Physics at a folder and compare further runs with it. In between they look at the stored files,
 * damage them, block the folder or fill it with old ones.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "PhysicsFixture.h"
#include "engine/physics/MeshCollider.h"
#include "support/TempDir.h"

namespace {

using engine::Physics;
using engine::Vec3;
namespace fs = std::filesystem;

std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteAll(const fs::path& file, const std::string& bytes) {
  // The temporary stream closes at the end of the statement, so the bytes can be read back at
  // once.
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

std::vector<fs::path> TreeFiles(const fs::path& folder) {
  std::vector<fs::path> files;
  // A folder that does not exist gives an empty list instead of an exception. The order of the
  // files is unspecified, so taking the first one makes sense only where there is just one.
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator(folder, ignored)) files.push_back(entry.path());
  return files;
}

// A bumpy static ground of cells x cells quads, balls rolling down it, and rays cast at it:
// what a race asks of a track's collision tree.
class MeshTreeTest : public physics_test::PhysicsTest {
 protected:
  // The folder is a setting of Physics as a whole, so it is cleared to keep it from reaching the
  // next test.
  ~MeshTreeTest() override { Physics::SetMeshTreeFolder({}); }

  void Ground(int cells) {
    std::vector<Vec3> vertices;
    std::vector<int> triangles;
    for (int z = 0; z <= cells; ++z) {
      for (int x = 0; x <= cells; ++x) {
        // The last term tilts the ground down towards positive x, which sets the balls rolling.
        const float height = 0.6f * std::sin(0.7f * x) * std::cos(0.5f * z) - 0.05f * x;
        vertices.push_back({x - cells * 0.5f, height, z - cells * 0.5f});
      }
    }
    for (int z = 0; z < cells; ++z) {
      for (int x = 0; x < cells; ++x) {
        // Vertices lie in rows of cells + 1. With 12 cells, the quad at x = 0, z = 1 has the
        // corners 13, 14, 26 and 27. Both triangles are wound so that they face up.
        const int a = z * (cells + 1) + x, b = a + 1, c = a + cells + 1, d = c + 1;
        triangles.insert(triangles.end(), {a, c, b, b, c, d});
      }
    }
    Create("Ground")->AddComponent<engine::MeshCollider>()->SetMesh(std::move(vertices), std::move(triangles));
  }

  // The whole run in exact bits: where each ball went, step by step, and where rays land.
  std::vector<float> Run(int cells = 12) {
    // A new scene makes the collider anew, so each run has to get its tree again, by building or
    // by reading.
    engine().NewScene("Trees");
    Ground(cells);
    std::vector<engine::SceneObject*> balls;
    for (int k = 0; k < 4; ++k) balls.push_back(Ball("Ball" + std::to_string(k), {-3.0f + 2 * k, 2, 0.5f * k}, 0.4f, 1));
    std::vector<float> trace;
    for (int frame = 0; frame < 60; ++frame) {
      RunFrames(1);
      for (auto* ball : balls) {
        const Vec3 p = ball->transform().position();
        trace.insert(trace.end(), {p.x, p.y, p.z});
      }
    }
    for (float x = -5.5f; x <= 5.5f; x += 0.75f) {
      for (float z = -5.5f; z <= 5.5f; z += 1.25f) {
        const auto down = Physics::Raycast({x, 5, z}, {0, -1, 0});
        const auto slant = Physics::Raycast({x, 3, z}, glm::normalize(Vec3(0.3f, -1, 0.2f)));
        for (const auto& hit : {down, slant}) {
          // A miss is stored as -1, which no distance can be, and without a normal, so a hit
          // turned miss also changes the length of the list.
          trace.push_back(hit ? hit->distance : -1.0f);
          if (hit) trace.insert(trace.end(), {hit->normal.x, hit->normal.y, hit->normal.z});
        }
      }
    }
    return trace;
  }

  static void ExpectSame(const std::vector<float>& a, const std::vector<float>& b, const std::string& what) {
    // The sizes must agree first, as the comparison below would otherwise read past the end of a
    // shorter list.
    ASSERT_EQ(a.size(), b.size()) << what;
    EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(float)), 0) << what;
  }

  testing_support::TempDir dir;
};

TEST_F(MeshTreeTest, AStoredTreeGivesTheRaceItsBuiltTreeGave) {
  // The reference is taken with no folder set, so its tree cannot have come from a file.
  const std::vector<float> built = Run();
  Physics::SetMeshTreeFolder(dir / "trees");
  const std::vector<float> first = Run();
  const auto files = TreeFiles(dir / "trees");
  ASSERT_EQ(files.size(), 1u);
  const auto written = fs::last_write_time(files[0]);
  const std::vector<float> again = Run();
  ExpectSame(built, first, "built and stored at the first load");
  ExpectSame(built, again, "read back at the next");
  EXPECT_EQ(fs::last_write_time(files[0]), written) << "a sound tree file is only read";
  // Another mesh has a tree of its own.
  Run(9);
  EXPECT_EQ(TreeFiles(dir / "trees").size(), 2u);
}

TEST_F(MeshTreeTest, ABrokenTreeFileIsBuiltAgainAndTheRaceIsTheSame) {
  const std::vector<float> built = Run();
  Physics::SetMeshTreeFolder(dir / "trees");
  Run(14);  // a bigger mesh's tree, to pass off as this one's
  const fs::path bigger = TreeFiles(dir / "trees")[0];
  const std::string biggerBytes = ReadAll(bigger);
  // With the bigger mesh's file gone, the folder holds one file after the next run, and the first
  // entry is this mesh's tree.
  fs::remove(bigger);
  Run();
  const fs::path file = TreeFiles(dir / "trees")[0];
  const std::string sound = ReadAll(file);
  // Makes sure the cuts and edits below, such as the one 40 bytes from the end, fall inside the
  // file.
  ASSERT_GT(sound.size(), 200u);

  struct Case {
    const char* what;
    std::string bytes;
  };
  std::string flipped = sound;
  // Changes a single bit and leaves the length as it was, so the size alone does not give the
  // damage away.
  flipped[sound.size() - 40] ^= 0x10;
  std::string relabelled = biggerBytes;  // its header names this mesh, its leaves do not fit it
  // Copies bytes 16 to 23 from this mesh's file over the same place in the other one and leaves
  // the rest as it was.
  relabelled.replace(16, 8, sound.substr(16, 8));
  std::string longer = sound + "tail";
  const Case cases[] = {
      {"empty", ""},
      {"cut short", sound.substr(0, sound.size() / 2)},
      {"header only", sound.substr(0, 64)},
      {"a byte of the tree flipped", flipped},
      {"not a tree file", std::string(sound.size(), 'x')},
      {"another mesh's tree under this name", biggerBytes},
      {"another mesh's tree labelled as this one's", relabelled},
      {"longer than it says", longer},
  };
  for (const Case& c : cases) {
    WriteAll(file, c.bytes);
    ExpectSame(built, Run(), c.what);
    // Comparing bytes also shows that building the same mesh twice gives the same file, and it
    // puts a sound file back before the next case.
    EXPECT_EQ(ReadAll(file), sound) << c.what << ": the file is made again";
  }
}

TEST_F(MeshTreeTest, AFolderThatCannotBeWrittenKeepsNothingAndRacesTheSame) {
  const std::vector<float> built = Run();
  // An ordinary file in the place of the parent folder makes it impossible to create the tree
  // folder below it.
  WriteAll(dir / "blocked", "a file where the folder would be");
  Physics::SetMeshTreeFolder(dir / "blocked" / "trees");
  ExpectSame(built, Run(), "no folder");
  EXPECT_FALSE(fs::exists(dir / "blocked" / "trees"));
}

TEST_F(MeshTreeTest, TheFolderKeepsTheTreesWrittenLast) {
  Physics::SetMeshTreeFolder(dir / "trees");
  fs::create_directories(dir / "trees");
  const auto old = fs::file_time_type::clock::now() - std::chrono::hours(24);
  for (int k = 0; k < 40; ++k) {
    const fs::path stale = dir / "trees" / ("stale" + std::to_string(k) + ".tree");
    WriteAll(stale, "an old track's tree");
    // The times are set by hand, a minute apart, because files written in quick succession could
    // share one. The stale trees are thus ordered by number, with stale0 the oldest and each of
    // them older than the tree Run writes.
    fs::last_write_time(stale, old + std::chrono::minutes(k));
  }
  WriteAll(dir / "trees" / "notes.txt", "not a tree: left alone");
  Run();
  const auto files = TreeFiles(dir / "trees");
  EXPECT_EQ(files.size(), 33u);  // 32 trees and the notes
  EXPECT_TRUE(fs::exists(dir / "trees" / "notes.txt"));
  EXPECT_TRUE(fs::exists(dir / "trees" / "stale39.tree"));
  // The new tree makes 41, so nine must go to leave 32: stale0 to stale8. The 31 from stale9 to
  // stale39 stay beside the new one.
  EXPECT_FALSE(fs::exists(dir / "trees" / "stale8.tree"));
  EXPECT_TRUE(fs::exists(dir / "trees" / "stale9.tree"));
}

}  // namespace
