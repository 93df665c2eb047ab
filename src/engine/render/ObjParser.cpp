#include "engine/render/ObjParser.h"

#include <charconv>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace engine {
namespace {

struct Failure {
  std::string message;
};

// Splits a line into the words between blanks into `words` (kept from line to line, so a
// model parses without an allocation per line).
void Words(std::string_view line, std::vector<std::string_view>& words) {
  words.clear();
  size_t k = 0;
  while (k < line.size()) {
    while (k < line.size() && (line[k] == ' ' || line[k] == '\t' || line[k] == '\r')) ++k;
    size_t end = k;
    while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != '\r') ++end;
    if (end > k) words.push_back(line.substr(k, end - k));
    k = end;
  }
}

// Plain decimals ("-0.125", "3", "12.5") whose digits make a whole number below 2^24 and
// that have at most ten decimals: that whole number and the power of ten are both exact
// floats, so one correctly rounded division gives exactly the float the full parser would.
// Anything else (exponents, long mantissas, "inf") goes through the full parser.
constexpr float kPowersOfTen[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f, 1e10f};

bool PlainDecimal(std::string_view word, float& value) {
  size_t k = 0;
  const bool negative = k < word.size() && word[k] == '-';
  if (negative) ++k;
  uint32_t whole = 0;
  int digits = 0, decimals = 0;
  bool point = false;
  for (; k < word.size(); ++k) {
    const char c = word[k];
    if (c >= '0' && c <= '9') {
      if (++digits > 9) return false;
      whole = whole * 10 + static_cast<uint32_t>(c - '0');
      if (point) ++decimals;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  if (digits == 0 || whole >= (1u << 24) || decimals > 10) return false;
  const float magnitude = static_cast<float>(whole) / kPowersOfTen[decimals];
  value = negative ? -magnitude : magnitude;
  return true;
}

float Number(std::string_view word) {
  float value = 0;
  if (PlainDecimal(word, value)) return value;
  const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
  if (ec != std::errc() || end != word.data() + word.size()) throw Failure{"'" + std::string(word) + "' is not a number"};
  return value;
}

// An OBJ index: 1-based, or negative counting back from the latest element; 0 = absent.
int Index(std::string_view word, size_t count, const char* what) {
  if (word.empty()) return -1;
  int value = 0;
  const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
  if (ec != std::errc() || end != word.data() + word.size()) throw Failure{"'" + std::string(word) + "' is not an index"};
  const long long resolved = value < 0 ? static_cast<long long>(count) + value : static_cast<long long>(value) - 1;
  if (value == 0 || resolved < 0 || resolved >= static_cast<long long>(count)) {
    throw Failure{std::string("face index ") + std::to_string(value) + " is not one of the " + std::to_string(count) +
                  " " + what};
  }
  return static_cast<int>(resolved);
}

// A face corner: (position, texture coordinate, normal), -1 where absent.
struct Corner {
  int position, uv, normal;
  bool operator==(const Corner&) const = default;
};

struct CornerHash {
  size_t operator()(const Corner& c) const {
    uint64_t h = static_cast<uint32_t>(c.position);
    h = h * 0x9E3779B97F4A7C15ull ^ static_cast<uint32_t>(c.uv);
    h = h * 0x9E3779B97F4A7C15ull ^ static_cast<uint32_t>(c.normal);
    return static_cast<size_t>(h ^ (h >> 29));
  }
};

}  // namespace

ObjParser::Result ObjParser::Parse(std::string_view text, std::string name) {
  std::vector<Vec3> positions, normals;
  std::vector<Color> colors;  // one per position
  std::vector<Vec2> texcoords;
  std::vector<Vec3> outPositions, outNormals;
  std::vector<Vec2> outUv;
  std::vector<Color> outColors;
  std::vector<int> triangles;
  std::unordered_map<Corner, int, CornerHash> corners;  // corner -> vertex
  std::vector<std::string_view> words;
  std::vector<int> face;
  bool anyNormals = false, anyUv = false, anyColors = false;
  int lineNumber = 0;
  try {
    size_t start = 0;
    while (start <= text.size()) {
      size_t end = text.find('\n', start);
      if (end == std::string_view::npos) end = text.size();
      std::string_view line = text.substr(start, end - start);
      start = end + 1;
      ++lineNumber;
      if (const size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
      Words(line, words);
      if (words.empty()) {
        if (end == text.size()) break;
        continue;
      }
      const std::string_view key = words[0];
      auto need = [&](size_t count) {
        if (words.size() - 1 < count) throw Failure{"'" + std::string(key) + "' needs " + std::to_string(count) + " numbers"};
      };
      if (key == "v") {
        need(3);
        // Mirrored in x: right-handed authoring to our y-up, z-forward, x-right world.
        positions.emplace_back(-Number(words[1]), Number(words[2]), Number(words[3]));
        // "v x y z r g b": a colour per position, as generated models carry their paint.
        if (words.size() == 7) {
          colors.push_back({Number(words[4]), Number(words[5]), Number(words[6]), 1});
          anyColors = true;
        } else if (words.size() == 4 || words.size() == 5) {
          colors.push_back(Color::White());
        } else {
          throw Failure{"'v' takes 3 numbers (4 with w), or 6 with a colour"};
        }
      } else if (key == "vn") {
        need(3);
        normals.emplace_back(-Number(words[1]), Number(words[2]), Number(words[3]));
      } else if (key == "vt") {
        need(2);
        texcoords.emplace_back(Number(words[1]), Number(words[2]));
      } else if (key == "f") {
        if (words.size() < 4) throw Failure{"a face needs at least 3 corners"};
        face.clear();
        for (size_t w = 1; w < words.size(); ++w) {
          const std::string_view corner = words[w];
          const size_t s1 = corner.find('/');
          const size_t s2 = s1 == std::string_view::npos ? std::string_view::npos : corner.find('/', s1 + 1);
          const std::string_view p = corner.substr(0, s1);
          const std::string_view t = s1 == std::string_view::npos ? std::string_view() : corner.substr(s1 + 1, s2 - s1 - 1);
          const std::string_view n = s2 == std::string_view::npos ? std::string_view() : corner.substr(s2 + 1);
          if (p.empty()) throw Failure{"face corner '" + std::string(corner) + "' has no position"};
          const Corner key3{Index(p, positions.size(), "positions"), Index(t, texcoords.size(), "texture coordinates"),
                            Index(n, normals.size(), "normals")};
          auto [it, added] = corners.try_emplace(key3, static_cast<int>(outPositions.size()));
          if (added) {
            outPositions.push_back(positions[key3.position]);
            outColors.push_back(colors[key3.position]);
            outUv.push_back(key3.uv >= 0 ? texcoords[key3.uv] : Vec2(0));
            outNormals.push_back(key3.normal >= 0 ? normals[key3.normal] : Vec3(0));
            anyUv |= key3.uv >= 0;
            anyNormals |= key3.normal >= 0;
          }
          face.push_back(it->second);
        }
        // The mirror turned the faces inside out; reversed winding turns them back.
        for (size_t k = 1; k + 1 < face.size(); ++k) triangles.insert(triangles.end(), {face[0], face[k + 1], face[k]});
      } else if (key == "o" || key == "g" || key == "s" || key == "usemtl" || key == "mtllib" || key == "l" ||
                 key == "p") {
        // Structure and materials we do not use.
      } else {
        throw Failure{"unknown statement '" + std::string(key) + "'"};
      }
      if (end == text.size()) break;
    }
    if (triangles.empty()) throw Failure{"no faces"};
  } catch (const Failure& failure) {
    return {nullptr, (failure.message == "no faces" ? std::string() : "line " + std::to_string(lineNumber) + ": ") +
                         failure.message};
  }
  auto mesh = std::make_shared<Mesh>(std::move(name));
  mesh->SetVertices(std::move(outPositions));
  if (anyUv) mesh->SetUVs(std::move(outUv));
  if (anyColors) mesh->SetColors(std::move(outColors));
  mesh->SetTriangles(std::move(triangles));
  if (anyNormals) mesh->SetNormals(std::move(outNormals));
  else mesh->RecalculateNormals();
  return {mesh, {}};
}

}  // namespace engine
