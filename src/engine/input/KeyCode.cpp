/*
 * Turns key codes into names through a table expanded from the same list as the enum, so a code's
 * number is also its index.
 */
#include "engine/input/KeyCode.h"

#include <array>

namespace engine {
namespace {

constexpr std::array<std::string_view, kKeyCodeCount> kNames = {
#define OMNIBUS_KEY_CODE_NAME(name) #name,
    OMNIBUS_KEY_CODES(OMNIBUS_KEY_CODE_NAME)
#undef OMNIBUS_KEY_CODE_NAME
};

}  // namespace

std::vector<std::pair<std::string, KeyCode>> KeyCodeNames() {
  std::vector<std::pair<std::string, KeyCode>> names;
  for (int k = 0; k < kKeyCodeCount; ++k) names.emplace_back(std::string(kNames[k]), static_cast<KeyCode>(k));
  return names;
}

std::string_view KeyCodeName(KeyCode key) {
  const int index = static_cast<int>(key);
  // Codes can be computed by casts, so out-of-range numbers are caught here.
  return index >= 0 && index < kKeyCodeCount ? kNames[index] : std::string_view("None");
}

}  // namespace engine
