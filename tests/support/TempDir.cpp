/*
 * Gives each object its own new folder under the system's temporary directory and deletes it with
 * its contents at the end.
 */
#include "support/TempDir.h"

#include <atomic>
#include <string>
#include <system_error>
#include <unistd.h>

namespace testing_support {

TempDir::TempDir() {
  static std::atomic<int> counter{0};
  const auto base = std::filesystem::temp_directory_path();
  for (;;) {
    auto candidate = base / ("omnibus-test-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
    // False when the name is already taken, so the loop tries the next number; other errors throw.
    if (std::filesystem::create_directory(candidate)) {
      path_ = candidate;
      return;
    }
  }
}

TempDir::~TempDir() {
  // Taking an error code keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace testing_support
