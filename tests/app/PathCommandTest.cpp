/*
 * Runs the path align command on a small scene and checks the scene file it leaves behind. The
 * fixture writes the scene in the layout the command itself uses, so a successful run can be
 * compared text for text, and a refused one must leave the file unchanged. The expected heights
 * follow from the scene: the container drops first, then its nodes fall from their new places.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "support/RunProgram.h"
#include "support/TempAssets.h"

namespace {

using Json = nlohmann::ordered_json;
using testing_support::ProgramOutcome;
using testing_support::RunOmnibus;

// Ground at height 0 everywhere; a road slab (switched off in the file) whose top is at 2; a
// crate on the default layer whose top is at 6; a path container above them all.
constexpr const char* kScene = R"({
 "objects": [
  {"name": "Ground", "layer": "Ground", "position": [0, -0.5, 0],
   "components": [{"type": "BoxCollider", "size": [300, 1, 300]}]},
  {"name": "Track", "children": [
   {"name": "Road", "active": false, "layer": "Ground", "position": [50, 1.5, 0],
    "components": [{"type": "BoxCollider", "size": [20, 1, 20]}]},
   {"name": "Crate", "position": [-50, 4, 0], "components": [{"type": "BoxCollider", "size": [4, 4, 4]}]},
   {"name": "Path", "position": [0, 10, 0], "components": [{"type": "WaypointCircuit", "pathSmoothness": 42.5}],
    "children": [
     {"name": "000", "position": [12.3, 5, 4.7]},
     {"name": "001", "position": [50, 5, 0]},
     {"name": "002", "position": [-50, 10, 0]}
    ]}
  ]},
  {"template": "Kit/Path", "name": "Kit"}
 ]
})";

// Nodes that live in a template: the scene holds just a reference to it, with no node positions of
// its own to rewrite.
constexpr const char* kKit = R"({"name": "Kit", "children": [{"name": "000", "position": [0, 9, 30]}, {"name": "001", "position": [5, 9, 30]}]})";

class PathCommandTest : public ::testing::Test {
 protected:
  PathCommandTest() {
    std::filesystem::copy_file(std::filesystem::path(OMNIBUS_TEST_ASSETS) / "project.json", assets.dir / "project.json");
    // Parsed and dumped again with an indent of 1, because the success test compares the file with
    // dump(1) plus a newline.
    assets.Write("scenes/Align.json", Json::parse(kScene).dump(1) + "\n");
    assets.Write("resources/Kit/Path.json", kKit);
  }
  ProgramOutcome Align(std::vector<std::string> args) {
    args.insert(args.begin(), {"path", "align", "--scene", "Align", "--assets", assets.dir.path().string()});
    return RunOmnibus(args);
  }
  std::string File() const {
    std::ifstream in(assets.dir / "scenes/Align.json", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  testing_support::TempAssets assets;
};

TEST_F(PathCommandTest, NodesLandOnTheGroundBelowThemAndEverythingElseStaysAsWritten) {
  const ProgramOutcome run = Align({"--container", "Track/Path", "--activate", "Track/Road"});
  ASSERT_EQ(run.code, 0) << run.err;
  // Four counts the container along with its three nodes; the one above the crate finds no ground.
  EXPECT_NE(run.out.find("Aligned 3 of 4 nodes of 'Track/Path'"), std::string::npos) << run.out;

  // The container dropped from 10 to the ground; its nodes were then cast from there.
  Json expected = Json::parse(kScene);
  Json& path = expected["objects"][1]["children"][2];
  // With the container at 0, node 001 starts at 5 and meets the road's top at 1.5 + 0.5 = 2. Node
  // 002 starts at 10, over a crate reaching 4 + 2 = 6. Whole numbers are given as integers, so the
  // text check expects 2 and not 2.0.
  path["position"] = {0, 0, 0};
  path["children"][0]["position"] = {12.3, 0, 4.7};  // onto the ground
  path["children"][1]["position"] = {50, 2, 0};      // onto the road, switched on for the run
  // 002 hangs over the crate, which is not ground: it stays, and so does every other value.
  const std::string text = File();
  EXPECT_EQ(Json::parse(text), expected);
  EXPECT_EQ(text, expected.dump(1) + "\n") << "same layout, same key order, same numbers";
}

TEST_F(PathCommandTest, MistakesExitWithAReasonAndLeaveTheFileAlone) {
  const std::string before = File();
  struct Case {
    std::vector<std::string> args;
    int code;
    const char* says;
  };
  // The second row has a valid container, so the bad --activate has to be noticed before anything
  // is saved.
  const std::vector<Case> cases{
      {{"--container", "Track/Nope"}, 1, "no object 'Track/Nope'"},
      {{"--container", "Track/Path", "--activate", "Track/Bridge"}, 1, "no object 'Track/Bridge' to activate"},
      {{"--container", "Kit"}, 1, "inside a copy of the template"},
      {{}, 2, "--container is required"},
  };
  for (const Case& c : cases) {
    const ProgramOutcome run = Align(c.args);
    EXPECT_EQ(run.code, c.code) << c.says;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    EXPECT_EQ(File(), before) << c.says;
  }
  // Bypasses Align, which would name the existing scene.
  const ProgramOutcome noScene = RunOmnibus({"path", "align", "--scene", "Missing", "--container", "P", "--assets",
                                             assets.dir.path().string()});
  EXPECT_EQ(noScene.code, 1);
  EXPECT_NE(noScene.err.find("no scene named 'Missing'"), std::string::npos) << noScene.err;
}

}  // namespace
