/*
 * Exercises the two commands that draw: `screenshot`, which writes a PNG from an offscreen
 * context, and `play`, which runs the windowed loop. Both start with the display variables unset,
 * so the tests do not depend on a desktop session. Where the machine offers no GL context, the
 * checks that need one are skipped and not failed. The written picture is read back through the
 * engine's own decoder to check its size and content.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Resources.h"
#include "engine/render/Texture.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"

namespace {

using testing_support::ProgramOutcome;
using testing_support::RunOmnibus;

// No display: pictures come from the offscreen context alone.
const std::map<std::string, std::optional<std::string>> kNoDisplay = {{"DISPLAY", std::nullopt},
                                                                      {"WAYLAND_DISPLAY", std::nullopt}};

class ScreenshotCommandTest : public ::testing::Test {
 protected:
  // Runs the subcommand with a store in the temporary folder and no display. The arguments are
  // taken by value so the common ones can go in front.
  ProgramOutcome Shot(std::vector<std::string> args) {
    args.insert(args.begin(), {"screenshot", "--prefs", (dir / "prefs.db").string()});
    return RunOmnibus(args, kNoDisplay);
  }
  testing_support::TempDir dir;
};

TEST_F(ScreenshotCommandTest, WritesTheSceneAsAPngOfTheAskedSize) {
  const auto file = dir / "demo.png";
  const ProgramOutcome outcome =
      Shot({"--scene", "RenderDemo", "--seconds", "0.5", "--size", "96x54", "--seed", "3", "--out", file.string()});
  // Both the exit code and the message must match before the test is skipped, so another failure
  // still counts as one.
  if (outcome.code == 1 && outcome.err.find("no offscreen GL context") != std::string::npos) {
    GTEST_SKIP() << outcome.err;
  }
  ASSERT_EQ(outcome.code, 0) << outcome.err;
  EXPECT_NE(outcome.out.find("Wrote " + file.string() + ": 96x54, "), std::string::npos) << outcome.out;
  const auto bytes = engine::ReadFile(file);
  ASSERT_TRUE(bytes);
  // PNG files start with this eight-byte signature; checking it first separates a wrong file
  // format from a decoding problem.
  ASSERT_EQ(bytes->substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  std::string error;
  auto picture = engine::Texture::Decode("demo", *bytes, error);
  ASSERT_NE(picture, nullptr) << error;
  EXPECT_EQ(picture->width(), 96);
  EXPECT_EQ(picture->height(), 54);
  // Textures keep rows bottom-up, so the picture's top row is the last: blue sky.
  const size_t top = (static_cast<size_t>(picture->height() - 1) * 96 + 48) * 4;
  // Four values are stored per pixel. For 96x54 the index is (53 * 96 + 48) * 4 = 20544: the last
  // stored row, middle column.
  const auto& px = picture->pixels();
  EXPECT_GT(px[top + 2], px[top] + 20) << "sky at the top";
  // The .partial name must not remain beside the picture once the command has succeeded.
  EXPECT_FALSE(std::filesystem::exists(file.string() + ".partial"));
}

TEST_F(ScreenshotCommandTest, BadRequestsFailWithoutAPicture) {
  struct Case {
    std::vector<std::string> args;
    int code;
    const char* message;
  } cases[] = {
      {{"--scene", "RenderDemo"}, 2, "--out is required"},
      {{"--out", "x.png"}, 2, "--scene is required"},
      {{"--scene", "RenderDemo", "--out", "x.png", "--size", "96"}, 2, "--size must be WIDTHxHEIGHT"},
      {{"--scene", "RenderDemo", "--out", "x.png", "--size", "0x10"}, 2, "--size must be WIDTHxHEIGHT"},
      {{"--scene", "RenderDemo", "--out", "x.png", "--seconds", "-1"}, 2, "--seconds"},
      {{"--scene", "NoSuchScene", "--out", "x.png"}, 1, "no scene named 'NoSuchScene'"},
      {{"--scene", "RenderDemo", "--out", "missing-folder/x.png", "--size", "8x8"}, 1, "cannot write"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    for (std::string& word : args) {
      // Moves the picture names into the temporary folder. The one under missing-folder then
      // points to a folder that was never made, which is what makes writing fail.
      if (word.ends_with(".png")) word = (dir / word).string();
    }
    const ProgramOutcome outcome = Shot(args);
    // A case that gets as far as needing a context cannot be judged on a machine without one; the
    // others are still checked.
    if (outcome.err.find("no offscreen GL context") != std::string::npos) continue;
    EXPECT_EQ(outcome.code, c.code) << c.message << "\n" << outcome.err;
    EXPECT_NE(outcome.err.find(c.message), std::string::npos) << outcome.err;
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "x.png"));
}

TEST_F(ScreenshotCommandTest, TheWindowRunnerPlaysFramesUntilItsTimeIsUp) {
  // SDL's offscreen driver stands in for a display, so the whole windowed loop runs here.
  auto environment = kNoDisplay;
  // Set on a copy, so kNoDisplay stays as it is for the other tests.
  environment["SDL_VIDEODRIVER"] = "offscreen";
  const ProgramOutcome outcome = RunOmnibus(
      {"play", "--scene", "RenderDemo", "--seconds", "0.5", "--size", "64x36", "--prefs", (dir / "prefs.db").string()},
      environment);
  if (outcome.code == 1 && outcome.err.find("no OpenGL") != std::string::npos) GTEST_SKIP() << outcome.err;
  ASSERT_EQ(outcome.code, 0) << outcome.err;
  EXPECT_NE(outcome.out.find("Closed after "), std::string::npos) << outcome.out;
  // The closing line alone would also appear after a loop that drew nothing, so a count of zero is
  // ruled out separately.
  EXPECT_EQ(outcome.out.find("Closed after 0 frames"), std::string::npos) << outcome.out;
}

}  // namespace
