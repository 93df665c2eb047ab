// `omnibus path align`: drops a path container's nodes onto the ground under them, the way the
// path creator does in the game, and writes their new positions back into the scene file.

#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/Commands.h"
#include "app/GameSession.h"
#include "app/Options.h"
#include "engine/core/LevelDataError.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "race/PathCreator.h"

namespace app {
namespace {

constexpr const char* kUsage =
    "usage: omnibus path align --scene NAME --container PATH [--activate PATH[,PATH...]] [--assets DIR]";

constexpr const char* kHelp =
    "Moves every node of a path container (the container too) onto the \"Ground\" or \"Water\"\n"
    "surface within 500 units below it, as the path creator's AlignToGround does, and writes the\n"
    "new positions into the scene file. Every other value of the file stays as it was; nodes over\n"
    "anything else, or over nothing, stay where they are.\n"
    "\n"
    "  --scene NAME        the scene file (assets/scenes/NAME.json), rewritten in place\n"
    "  --container PATH    the path container's object path in the scene\n"
    "  --activate PATHS    objects to switch on before the rays are cast, comma-separated (the\n"
    "                      layout's track, when the file keeps it off); the file keeps their flags\n"
    "  --assets DIR        the assets folder\n"
    "\n"
    "Exit codes: 0 done, 1 the scene, the container or the file could not be used, 2 bad usage.\n";

using OrderedJson = nlohmann::ordered_json;

int Usage(const std::string& problem) {
  std::fprintf(stderr, "omnibus path: %s\n%s\n", problem.c_str(), kUsage);
  return 2;
}

int Fail(const std::string& problem) {
  std::fprintf(stderr, "omnibus path: %s\n", problem.c_str());
  return 1;
}

std::vector<std::string> SplitPaths(const std::string& list) {
  std::vector<std::string> paths;
  std::stringstream in(list);
  for (std::string path; std::getline(in, path, ',');) {
    if (!path.empty()) paths.push_back(path);
  }
  return paths;
}

// The entry in the file that made `object`: the same sibling index at every level from the root,
// with the same name. Nothing when the object was not written in the file as a plain entry (made
// by a component, or inside a copy of a template, whose entries live in the template's file).
OrderedJson* EntryOf(OrderedJson& file, const engine::Scene& scene, const engine::SceneObject& object,
                     std::string& problem) {
  std::vector<const engine::SceneObject*> chain;
  for (const engine::SceneObject* o = &object; o; o = o->parent()) chain.insert(chain.begin(), o);
  OrderedJson* list = file.contains("objects") ? &file["objects"] : nullptr;
  const auto& roots = scene.roots();
  OrderedJson* entry = nullptr;
  for (size_t depth = 0; depth < chain.size(); ++depth) {
    const engine::SceneObject* o = chain[depth];
    size_t index = 0;
    if (depth == 0) {
      while (index < roots.size() && roots[index] != o) ++index;
    } else {
      index = static_cast<size_t>(o->SiblingIndex());
    }
    if (!list || !list->is_array() || index >= list->size() || !(*list)[index].is_object() ||
        (*list)[index].value("name", std::string("Object")) != o->name) {
      problem = "'" + object.Path() + "' is not an entry of the file";
      return nullptr;
    }
    entry = &(*list)[index];
    if (entry->contains("template")) {
      problem = "'" + object.Path() + "' lies inside a copy of the template '" + (*entry)["template"].dump() +
                "'; align it in the template's own file";
      return nullptr;
    }
    list = entry->contains("children") ? &(*entry)["children"] : nullptr;
  }
  return entry;
}

// A new coordinate to a tenth of a millimetre, in the shortest decimal that reads back as that
// float: a ray's hit 2.000001 is written 2, and 3.2f is written 3.2, not 3.2000000476837158.
double ShortestDecimal(float value) {
  value = static_cast<float>(std::round(static_cast<double>(value) * 1e4) / 1e4);
  if (value == 0) value = 0;  // no "-0" in the file
  char text[32];
  for (int digits = 1; digits <= 9; ++digits) {
    std::snprintf(text, sizeof text, "%.*g", digits, static_cast<double>(value));
    if (std::strtof(text, nullptr) == value) break;
  }
  return std::strtod(text, nullptr);
}

// A coordinate the file already holds stays as written when it still reads as the same float.
OrderedJson Coordinate(const OrderedJson* old, float value) {
  if (old && old->is_number() && static_cast<float>(old->get<double>()) == value) return *old;
  const double decimal = ShortestDecimal(value);
  // Whole numbers as the generators write them: 2, not 2.0.
  if (decimal == std::trunc(decimal) && std::abs(decimal) < 1e9) return static_cast<long long>(decimal);
  return decimal;
}

// The file's own indentation, so a rewritten file differs from the old one only where it must.
int IndentOf(const std::string& text) {
  const auto newline = text.find('\n');
  if (newline == std::string::npos) return -1;
  size_t spaces = 0;
  while (newline + 1 + spaces < text.size() && text[newline + 1 + spaces] == ' ') ++spaces;
  return static_cast<int>(spaces);
}

bool WriteAtomically(const std::filesystem::path& file, const std::string& text) {
  const std::filesystem::path scratch = file.string() + ".tmp";
  {
    std::ofstream out(scratch, std::ios::binary | std::ios::trunc);
    if (!(out << text) || !out.flush()) return false;
  }
  std::error_code error;
  std::filesystem::rename(scratch, file, error);
  if (error) std::filesystem::remove(scratch, error);
  return !error;
}

int Align(const Options& options) {
  const auto sceneName = options.Value("scene");
  const auto containerPath = options.Value("container");
  if (!sceneName || sceneName->empty()) return Usage("--scene is required");
  if (!containerPath || containerPath->empty()) return Usage("--container is required");

  GameSession::Settings settings;
  settings.assets = options.Value("assets").value_or(DefaultAssets().string());
  settings.prefsInMemory = true;  // a level-design tool leaves the player's store alone
  settings.seed = 0;
  auto session = GameSession::Start(settings);
  if (!session) return 1;
  engine::Engine& engine = session->engine();

  const std::filesystem::path file = engine.resources().ScenePath(*sceneName);
  std::ifstream in(file, std::ios::binary);
  if (!in) return Fail("no scene named '" + *sceneName + "' (" + file.string() + ")");
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  OrderedJson json;
  try {
    json = OrderedJson::parse(text);
    engine.LoadScene(*sceneName);
  } catch (const engine::LevelDataError& e) {
    return Fail(e.what());
  } catch (const std::exception& e) {
    return Fail(file.string() + ": " + e.what());
  }
  engine::Scene& scene = engine.scene();

  engine::SceneObject* container = scene.FindPath(*containerPath);
  if (!container) return Fail("no object '" + *containerPath + "' in " + file.string());
  if (auto list = options.Value("activate")) {
    for (const std::string& path : SplitPaths(*list)) {
      engine::SceneObject* object = scene.FindPath(path);
      if (!object) return Fail("no object '" + path + "' to activate in " + file.string());
      for (engine::SceneObject* o = object; o; o = o->parent()) o->SetActive(true);
    }
  }

  // The container's own path creator when it has one, else one just for this run.
  PathCreator* creator = container->GetComponent<PathCreator>();
  if (!creator) creator = container->AddComponent<PathCreator>();
  std::vector<engine::Vec3> before;
  creator->CollectNodes();
  for (const auto& node : creator->nodes) before.push_back(node->transform().position());
  const int moved = creator->AlignToGround();

  int written = 0;
  for (size_t i = 0; i < creator->nodes.size(); ++i) {
    engine::SceneObject& node = *creator->nodes[i];
    if (node.transform().position() == before[i]) continue;
    std::string problem;
    OrderedJson* entry = EntryOf(json, scene, node, problem);
    if (!entry) return Fail(problem + "; " + file.string() + " is unchanged");
    const engine::Vec3 local = node.transform().localPosition;
    if (!std::isfinite(local.x) || !std::isfinite(local.y) || !std::isfinite(local.z)) {
      return Fail("'" + node.Path() + "' would leave the world; " + file.string() + " is unchanged");
    }
    const OrderedJson* old = entry->contains("position") ? &(*entry)["position"] : nullptr;
    auto was = [&](size_t k) { return old && old->is_array() && k < old->size() ? &(*old)[k] : nullptr; };
    (*entry)["position"] = OrderedJson::array({Coordinate(was(0), local.x), Coordinate(was(1), local.y), Coordinate(was(2), local.z)});
    ++written;
  }
  if (written > 0) {
    std::string out = json.dump(IndentOf(text));
    if (!text.empty() && text.back() == '\n') out += '\n';
    if (!WriteAtomically(file, out)) return Fail("cannot write " + file.string());
  }
  std::printf("Aligned %d of %zu nodes of '%s' in %s\n", moved, creator->nodes.size(), containerPath->c_str(),
              file.string().c_str());
  return 0;
}

}  // namespace

int PathCommand(const std::vector<std::string>& args) {
  Options options({"scene", "container", "activate", "assets"}, {"help"});
  if (auto problem = options.Parse(args)) return Usage(*problem);
  if (options.Has("help")) {
    std::printf("%s\n\n%s", kUsage, kHelp);
    return 0;
  }
  if (options.positional().empty()) return Usage("say what to do: align");
  if (options.positional().front() != "align") return Usage("unknown action '" + options.positional().front() + "'");
  if (options.positional().size() > 1) return Usage("unexpected word '" + options.positional()[1] + "'");
  return Align(options);
}

}  // namespace app
