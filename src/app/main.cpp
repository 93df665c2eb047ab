// The `omnibus` executable: the game, and the tools that run it without a window.

#include <cstdio>
#include <string>
#include <vector>

#include "app/Commands.h"
#include "engine/render/WindowRunner.h"

namespace {

constexpr const char* kUsage =
    "usage: omnibus [play|race|run|screenshot|prefs|path] [options]   (omnibus COMMAND --help for each)";

constexpr const char* kHelp =
    "With no command, plays the game: in a window when there is a display, else a one-lap\n"
    "headless demo race that prints what happens.\n"
    "\n"
    "Commands:\n"
    "  play        open the game window\n"
    "  race        a whole race headless, every bus driven by the AI, with standings and results\n"
    "  run         load a scene and run it headless, printing the log\n"
    "  screenshot  run a scene headless and write its last frame as a PNG\n"
    "  prefs       list, read, write or reset the preferences store\n"
    "  path        level design: drop a path's nodes onto the ground in a scene file\n";

// Used when no command is given. The return value of whichever command runs becomes the exit code.
int Play() {
  if (engine::WindowRunner::DisplayAvailable()) return app::PlayCommand({});
  std::puts("Omnibus: no display; racing a one-lap headless demo with every bus driven by the AI.");
  // The same as typing "omnibus race --laps 1".
  return app::RaceCommand({"--laps", "1"});
}

}  // namespace

int main(int argc, char** argv) {
  // Leaves out the program's own name, so args[0] is the command.
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) return Play();
  const std::string& command = args[0];
  const std::vector<std::string> rest(args.begin() + 1, args.end());
  // Counts as general help only in first place; in "omnibus race --help" the option goes on to
  // RaceCommand in rest.
  if (command == "--help" || command == "-h" || command == "help") {
    std::printf("%s\n\n%s", kUsage, kHelp);
    return 0;
  }
  if (command == "run") return app::RunCommand(rest);
  if (command == "prefs") return app::PrefsCommand(rest);
  if (command == "race") return app::RaceCommand(rest);
  if (command == "screenshot") return app::ScreenshotCommand(rest);
  // An explicit play skips the display test in Play, so it does not fall back to the demo race.
  if (command == "play") return app::PlayCommand(rest);
  if (command == "path") return app::PathCommand(rest);
  // Goes to the error stream with exit code 2, so a calling script can tell a mistyped command
  // from the help text, which returns 0.
  std::fprintf(stderr, "omnibus: unknown command '%s'\n%s\n", command.c_str(), kUsage);
  return 2;
}
