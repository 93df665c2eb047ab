#include "engine/render/ObjParser.h"

#include <charconv>
#include <map>
#include <tuple>
#include <vector>

namespace engine {
namespace {

struct Failure {
  std::string message;
};

std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  size_t k = 0;
  while (k < line.size()) {
    while (k < line.size() && (line[k] == ' ' || line[k] == '\t' || line[k] == '\r')) ++k;
    size_t end = k;
    while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != '\r') ++end;
    if (end > k) words.push_back(line.substr(k, end - k));
    k = end;
  }
  return words;
}

float Number(std::string_view word) {
  float value = 0;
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

}  // namespace

ObjParser::Result ObjParser::Parse(std::string_view text, std::string name) {
  std::vector<Vec3> positions, normals;
  std::vector<Color> colors;  // one per position
  std::vector<Vec2> texcoords;
  std::vector<Vec3> outPositions, outNormals;
  std::vector<Vec2> outUv;
  std::vector<Color> outColors;
  std::vector<int> triangles;
  std::map<std::tuple<int, int, int>, int> corners;  // (position, uv, normal) -> vertex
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
      const auto words = Words(line);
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
        std::vector<int> face;
        for (size_t w = 1; w < words.size(); ++w) {
          const std::string_view corner = words[w];
          const size_t s1 = corner.find('/');
          const size_t s2 = s1 == std::string_view::npos ? std::string_view::npos : corner.find('/', s1 + 1);
          const std::string_view p = corner.substr(0, s1);
          const std::string_view t = s1 == std::string_view::npos ? std::string_view() : corner.substr(s1 + 1, s2 - s1 - 1);
          const std::string_view n = s2 == std::string_view::npos ? std::string_view() : corner.substr(s2 + 1);
          if (p.empty()) throw Failure{"face corner '" + std::string(corner) + "' has no position"};
          const auto key3 = std::make_tuple(Index(p, positions.size(), "positions"), Index(t, texcoords.size(), "texture coordinates"),
                                            Index(n, normals.size(), "normals"));
          auto [it, added] = corners.try_emplace(key3, static_cast<int>(outPositions.size()));
          if (added) {
            outPositions.push_back(positions[std::get<0>(key3)]);
            outColors.push_back(colors[std::get<0>(key3)]);
            outUv.push_back(std::get<1>(key3) >= 0 ? texcoords[std::get<1>(key3)] : Vec2(0));
            outNormals.push_back(std::get<2>(key3) >= 0 ? normals[std::get<2>(key3)] : Vec3(0));
            anyUv |= std::get<1>(key3) >= 0;
            anyNormals |= std::get<2>(key3) >= 0;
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
