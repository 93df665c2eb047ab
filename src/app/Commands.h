#pragma once

#include <string>
#include <vector>

// Each sub-command of the `omnibus` executable. `args` are the words after the sub-command's
// name. Each returns the process exit code: 0 done, 1 failure, 2 bad usage.
namespace app {

int RunCommand(const std::vector<std::string>& args);
int PrefsCommand(const std::vector<std::string>& args);
int ScreenshotCommand(const std::vector<std::string>& args);
int PlayCommand(const std::vector<std::string>& args);
int RaceCommand(const std::vector<std::string>& args);
int PathCommand(const std::vector<std::string>& args);

}  // namespace app
