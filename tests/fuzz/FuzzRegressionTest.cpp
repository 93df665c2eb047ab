// Every input kept in tests/fuzz/ (the seed corpus and each input that once crashed a fuzz
// target) goes through its loader again, built with the everyday compiler.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "FuzzTargets.h"

namespace {

namespace fs = std::filesystem;

// Gathers a target's files from its corpus and regressions folders and feeds the bytes of each to
// the matching entry. The list is sorted because directory_iterator gives no fixed order. A
// missing folder is skipped, but finding no input at all fails the test, so a misspelt folder name
// cannot pass by running nothing.
std::vector<fs::path> Inputs(const std::string& target) {
  std::vector<fs::path> files;
  for (const char* kind : {"corpus", "regressions"}) {
    const fs::path folder = fs::path(OMNIBUS_FUZZ_DIR) / kind / target;
    if (!fs::is_directory(folder)) continue;
    for (const auto& entry : fs::directory_iterator(folder)) {
      if (entry.is_regular_file() && entry.path().filename() != "README.md") files.push_back(entry.path());
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

void Replay(const std::string& target, const std::function<int(const uint8_t*, size_t)>& entry) {
  const std::vector<fs::path> files = Inputs(target);
  ASSERT_FALSE(files.empty()) << "no inputs for " << target;
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.string());
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The returned int is not looked at. An abort or trap inside the entry ends the whole test
    // process instead of failing this one expectation.
    EXPECT_NO_THROW(entry(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
  }
}

TEST(FuzzRegressionTest, LevelData) { Replay("level_data", fuzz::LevelData); }
TEST(FuzzRegressionTest, Template) { Replay("template", fuzz::Template); }
TEST(FuzzRegressionTest, Store) { Replay("store", fuzz::Store); }
TEST(FuzzRegressionTest, ReplayFile) { Replay("replay", fuzz::Replay); }

}  // namespace
