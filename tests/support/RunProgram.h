#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

struct ProgramOutcome {
  int code = -1;  // the exit code, -1 when it did not exit normally
  std::string out;
  std::string err;
};

// Runs a program directly (no shell) with stdin from /dev/null, capturing both streams.
// `environment` overrides variables of this process's environment; a nullopt value removes one.
ProgramOutcome RunProgram(const std::vector<std::string>& argv,
                          const std::map<std::string, std::optional<std::string>>& environment = {});

// Runs the built `omnibus` executable with these arguments.
ProgramOutcome RunOmnibus(const std::vector<std::string>& args,
                          const std::map<std::string, std::optional<std::string>>& environment = {});

// What `omnibus prefs get KEY` prints for the store at `prefs`, without its line end;
// "(absent)" when the store has no such key.
std::string StoredValue(const std::filesystem::path& prefs, const std::string& key);

}  // namespace testing_support
