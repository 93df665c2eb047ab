#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

// A text resource loaded by name ("RacerNames" is resources/RacerNames.txt).
class TextAsset {
 public:
  TextAsset(std::string name, std::string text) : name_(std::move(name)), text_(std::move(text)) {}
  const std::string& name() const { return name_; }
  const std::string& text() const { return text_; }
  // The resource by name from the current resource store, or nullptr.
  static std::shared_ptr<const TextAsset> Load(std::string_view name);

 private:
  std::string name_;
  std::string text_;
};

// An object template loaded by name at run time ("PlayerVehicles/Bus" is
// resources/PlayerVehicles/Bus.json). Its structure is checked when it is loaded.
class Template {
 public:
  Template(std::string name, std::string file, nlohmann::json root)
      : name_(std::move(name)), file_(std::move(file)), root_(std::move(root)) {}
  const std::string& name() const { return name_; }
  const std::string& file() const { return file_; }
  const nlohmann::json& root() const { return root_; }
  // The object name the template's copies are named after.
  std::string objectName() const;
  static std::shared_ptr<const Template> Load(std::string_view name);
  // Nothing and the reason (one message naming the template's file) when it cannot be loaded.
  static std::shared_ptr<const Template> LoadOrError(std::string_view name, std::string& error);

 private:
  std::string name_;
  std::string file_;
  nlohmann::json root_;
};

// Finds level data under the assets folder. Names come from level data and from the
// preferences store, so a name never leaves the assets folder.
class Resources {
 public:
  explicit Resources(std::filesystem::path assetsRoot);

  static Resources& Current();
  static bool HasCurrent();
  static void SetCurrent(Resources* resources);

  const std::filesystem::path& root() const { return root_; }
  // assets/<relative>, or nothing when the name is unsafe (absolute, climbing out with "..",
  // or holding a NUL byte that would cut it short).
  std::optional<std::filesystem::path> Resolve(std::string_view relative) const;

  std::shared_ptr<const TextAsset> LoadText(std::string_view name);
  // A broken or missing template logs one error and yields nullptr.
  std::shared_ptr<const Template> LoadTemplate(std::string_view name);
  // A template checked whole when first loaded: its structure, then every field value,
  // reference and asset, by building it once where no hook runs. Throws the LevelDataError
  // of the first problem.
  std::shared_ptr<const Template> LoadTemplateChecked(std::string_view name);
  bool TemplateExists(std::string_view name) const;

  std::filesystem::path ScenePath(std::string_view sceneName) const;
  // The scene names in build order, from the project file.
  const std::vector<std::string>& buildScenes() const { return buildScenes_; }

  // Reads the project file (layer names, build order); a missing file leaves the defaults.
  void LoadProjectFile();

  // Assets read from files (models, textures, clips, materials) stay loaded for as long as
  // the scene they were asked for is the active one, even while nothing holds them: a
  // template checked when the scene loads and copied in its first frame reads its models
  // once, not twice. The asset caches call this on every load, found or read.
  void Hold(std::shared_ptr<const void> asset);
  // Starts the list of the scene about to load and hands over the old one, for the caller
  // to drop once the new scene holds what it uses (or to give back if the load fails).
  std::vector<std::shared_ptr<const void>> TakeHeld();
  void GiveBackHeld(std::vector<std::shared_ptr<const void>> assets);

 private:
  std::filesystem::path root_;
  std::vector<std::string> buildScenes_;
  std::map<std::string, std::shared_ptr<const TextAsset>, std::less<>> texts_;
  std::map<std::string, std::shared_ptr<const Template>, std::less<>> templates_;
  // Templates whose values are being checked: one that contains itself is found on its way
  // back in rather than loaded again without end.
  std::map<std::string, std::shared_ptr<const Template>, std::less<>> checking_;
  std::vector<std::shared_ptr<const void>> held_;
  std::unordered_set<const void*> heldSet_;
};

// Reads a whole file; nothing when it cannot be read.
std::optional<std::string> ReadFile(const std::filesystem::path& file);

}  // namespace engine
