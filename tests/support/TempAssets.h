#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include "support/TempDir.h"

namespace testing_support {

// An assets folder a test writes its own level data into. Derive from it before EngineTest, so
// the folder exists when the engine is made on it: `EngineTest(dir.path().string())`.
struct TempAssets {
  TempDir dir;
  void Write(const std::string& relative, const std::string& text) const {
    const auto file = dir / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
  }
};

}  // namespace testing_support
