/*
 * Turns asset names into files below one root folder, reads them and keeps the parsed results for
 * reuse. Text assets and templates are cached by name, and a template enters its cache only after
 * its structure and its values have been checked. The static loaders go through a single current
 * store, so SetCurrent has to run with a live object before any of them is called. The store also
 * holds assets on request, and reads the project file that sets layer names, ignored layer pairs
 * and the list of scenes.
 */
#include "engine/core/Resources.h"

#include <fstream>
#include <sstream>
#include <utility>

#include "engine/core/Layers.h"
#include "engine/core/LevelData.h"
#include "engine/core/LevelDataError.h"
#include "engine/core/Log.h"
#include "engine/physics/Physics.h"

namespace engine {
namespace {
// Not owned here: whoever calls SetCurrent keeps the object alive. Current() dereferences it
// without a check, so ask HasCurrent() first when a store may not be set.
Resources* current = nullptr;
}

// Binary mode keeps line endings as they are on disk. An empty file gives an empty string, while
// nullopt means that opening or reading failed.
std::optional<std::string> ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return text.str();
}

std::shared_ptr<const TextAsset> TextAsset::Load(std::string_view name) { return Resources::Current().LoadText(name); }

std::shared_ptr<const Template> Template::Load(std::string_view name) { return Resources::Current().LoadTemplate(name); }

// Converts the exception into text, so a field that refers to a template can report the template's
// own reason. On success the error string is left untouched.
std::shared_ptr<const Template> Template::LoadOrError(std::string_view name, std::string& error) {
  try {
    return Resources::Current().LoadTemplateChecked(name);
  } catch (const LevelDataError& e) {
    error = e.what();
    return nullptr;
  }
}

// Without a string "name" in the root, the last segment of the resource name serves: "cars/Red"
// gives "Red", and "Red" stays "Red".
std::string Template::objectName() const {
  if (root_.is_object() && root_.contains("name") && root_["name"].is_string()) return root_["name"].get<std::string>();
  const size_t slash = name_.rfind('/');
  return slash == std::string::npos ? name_ : name_.substr(slash + 1);
}

Resources::Resources(std::filesystem::path assetsRoot) : root_(std::move(assetsRoot)) {}

Resources& Resources::Current() { return *current; }
bool Resources::HasCurrent() { return current != nullptr; }
void Resources::SetCurrent(Resources* resources) { current = resources; }

std::optional<std::filesystem::path> Resources::Resolve(std::string_view relative) const {
  const std::filesystem::path path(relative);
  if (relative.empty() || relative.find('\0') != std::string_view::npos || path.is_absolute() || path.has_root_name()) {
    return std::nullopt;
  }
  // Parts are compared before normalising, so "a/../b" is refused even though it would collapse to
  // "b". A part such as "a..b" is accepted.
  for (const auto& part : path) {
    if (part == "..") return std::nullopt;
  }
  return root_ / path.lexically_normal();
}

std::shared_ptr<const TextAsset> Resources::LoadText(std::string_view name) {
  if (auto it = texts_.find(name); it != texts_.end()) return it->second;
  auto file = Resolve("resources/" + std::string(name) + ".txt");
  // Failures are not cached, so a file added later is found by the next call.
  if (!file) return nullptr;
  auto text = ReadFile(*file);
  if (!text) return nullptr;
  auto asset = std::make_shared<const TextAsset>(std::string(name), std::move(*text));
  texts_.emplace(std::string(name), asset);
  return asset;
}

bool Resources::TemplateExists(std::string_view name) const {
  auto file = Resolve("resources/" + std::string(name) + ".json");
  std::error_code ignored;
  return file && std::filesystem::is_regular_file(*file, ignored);
}

std::shared_ptr<const Template> Resources::LoadTemplate(std::string_view name) {
  try {
    return LoadTemplateChecked(name);
  } catch (const LevelDataError& e) {
    Log::Error(e.what());
    return nullptr;
  }
}

std::shared_ptr<const Template> Resources::LoadTemplateChecked(std::string_view name) {
  if (auto it = templates_.find(name); it != templates_.end()) return it->second;
  // A template being checked may be requested again, by itself or through another template.
  // Handing out the instance in progress ends that recursion, which would otherwise parse the same
  // files without end.
  if (auto it = checking_.find(name); it != checking_.end()) return it->second;
  const std::string relative = "resources/" + std::string(name) + ".json";
  auto file = Resolve(relative);
  if (!file) throw LevelDataError("", "", "", "template name " + Quote(name) + " is not a resource name");
  std::error_code ignored;
  if (!std::filesystem::is_regular_file(*file, ignored)) {
    throw LevelDataError(relative, "", "", "template " + Quote(name) + " not found");
  }
  nlohmann::json root = LevelData::ParseFile(*file, relative);
  LevelData::ValidateTemplate(root, relative);
  auto loaded = std::make_shared<const Template>(std::string(name), relative, std::move(root));
  auto entry = checking_.emplace(std::string(name), loaded).first;
  try {
    LevelData::CheckTemplateValues(*loaded);
  } catch (...) {
    // A template that fails its check must not stay here, or the next request would receive it as
    // if it were valid instead of getting the error again.
    checking_.erase(entry);
    throw;
  }
  checking_.erase(entry);
  templates_.emplace(std::string(name), loaded);
  return loaded;
}

void Resources::Hold(std::shared_ptr<const void> asset) {
  // Assets are told apart by address, so holding one twice stores it once. The set and the list
  // must change together.
  if (!asset || !heldSet_.insert(asset.get()).second) return;
  held_.push_back(std::move(asset));
}

std::vector<std::shared_ptr<const void>> Resources::TakeHeld() {
  // Were the set kept, a later Hold of the same asset would be ignored although the list no longer
  // owns it.
  heldSet_.clear();
  return std::exchange(held_, {});
}

void Resources::GiveBackHeld(std::vector<std::shared_ptr<const void>> assets) {
  // Going through Hold drops any asset that has been held again in the meantime.
  for (auto& asset : assets) Hold(std::move(asset));
}

// An empty path means the name was refused; whether the file exists is not checked.
std::filesystem::path Resources::ScenePath(std::string_view sceneName) const {
  auto file = Resolve("scenes/" + std::string(sceneName) + ".json");
  return file ? *file : std::filesystem::path();
}

void Resources::LoadProjectFile() {
  // Comes before the early return, so it also happens when there is no project file.
  Physics::ResetLayerCollisions();
  const auto file = root_ / "project.json";
  std::error_code ignored;
  if (!std::filesystem::exists(file, ignored)) return;
  const nlohmann::json project = LevelData::ParseFile(file, "project.json");
  if (!project.is_object()) throw LevelDataError("project.json", "", "", "the project file is an object of \"layers\", \"ignoreLayerCollisions\" and \"buildScenes\"");
  for (const auto& [key, value] : project.items()) {
    if (key != "layers" && key != "ignoreLayerCollisions" && key != "buildScenes" && key != "comment") {
      throw LevelDataError("project.json", "", key, "unknown key of the project file");
    }
  }
  if (auto layers = project.find("layers"); layers != project.end()) {
    if (!layers->is_array() || layers->size() > Layers::kCount) {
      throw LevelDataError("project.json", "", "layers", "expected a list of at most 32 layer names");
    }
    // Layers past the end of the list get empty names: with 3 entries, indices 3 to 31 are empty.
    std::array<std::string, Layers::kCount> names;
    for (size_t k = 0; k < layers->size(); ++k) {
      if (!(*layers)[k].is_string()) throw LevelDataError("project.json", "", "layers", "layer names are strings");
      names[k] = (*layers)[k].get<std::string>();
    }
    // Has to precede the pairs below, which look layers up by name.
    Layers::SetNames(names);
  }
  // Layer pairs that never collide: [["IgnoreCollision", "Vehicle"], ...].
  if (auto pairs = project.find("ignoreLayerCollisions"); pairs != project.end()) {
    const char* field = "ignoreLayerCollisions";
    if (!pairs->is_array()) throw LevelDataError("project.json", "", field, "expected a list of layer name pairs");
    for (const auto& pair : *pairs) {
      if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string() || !pair[1].is_string()) {
        throw LevelDataError("project.json", "", field, "each entry is a pair of layer names");
      }
      const int a = Layers::NameToLayer(pair[0].get<std::string>());
      const int b = Layers::NameToLayer(pair[1].get<std::string>());
      if (a < 0 || b < 0) {
        // When both names are unknown, the first is reported.
        const std::string unknown = a < 0 ? pair[0].get<std::string>() : pair[1].get<std::string>();
        throw LevelDataError("project.json", "", field, "no layer named " + Quote(unknown));
      }
      Physics::IgnoreLayerCollision(a, b);
    }
  }
  if (auto scenes = project.find("buildScenes"); scenes != project.end()) {
    if (!scenes->is_array()) throw LevelDataError("project.json", "", "buildScenes", "expected a list of scene names");
    // The list is replaced, not extended, on a repeated load; without the key the earlier list
    // stays.
    buildScenes_.clear();
    for (const auto& scene : *scenes) {
      if (!scene.is_string()) throw LevelDataError("project.json", "", "buildScenes", "scene names are strings");
      buildScenes_.push_back(scene.get<std::string>());
    }
  }
}

}  // namespace engine
