/*
 * Turns a size such as "1280x720" into a width and height, or refuses it.
 */
#pragma once

#include <charconv>
#include <optional>
#include <string>
#include <string_view>

namespace app {

struct PictureSize {
  int width = 0;
  int height = 0;
};

// "WIDTHxHEIGHT", each 1..8192; nothing for anything else.
inline std::optional<PictureSize> ParsePictureSize(std::string_view text) {
  // Only the first 'x' splits: "1x2x3" leaves "2x3" as the height, where from_chars stops before
  // the end and the size is refused.
  const size_t x = text.find('x');
  if (x == std::string_view::npos) return std::nullopt;
  PictureSize size;
  auto whole = [](std::string_view part, int& out) {
    const auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), out);
    return !part.empty() && ec == std::errc() && end == part.data() + part.size() && out >= 1 && out <= 8192;
  };
  if (!whole(text.substr(0, x), size.width) || !whole(text.substr(x + 1), size.height)) return std::nullopt;
  return size;
}

}  // namespace app
