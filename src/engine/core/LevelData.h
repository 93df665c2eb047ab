#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/Math.h"

namespace engine {

class Scene;
class SceneObject;
class Template;

// Reads scenes and templates from their JSON level data into scene objects. Every error is
// a LevelDataError naming the file, the object path and the field; loading stops there.
class LevelData {
 public:
  // Parses a file as JSON, reporting a syntax error with its line and column.
  static nlohmann::json ParseFile(const std::filesystem::path& file, const std::string& displayName);

  // Builds every object of a scene file into `scene` and runs their creation hooks.
  static void LoadScene(Scene& scene, const std::filesystem::path& file);

  // A scene file built into a scene that is not running yet, a few objects at a time, so a
  // loading screen keeps drawing while a big scene loads. No hook runs until Finish.
  class SceneBuild {
   public:
    // Reads and checks the file (the first unit of work). Throws LevelDataError.
    SceneBuild(Scene& scene, const std::filesystem::path& file);
    ~SceneBuild();
    SceneBuild(const SceneBuild&) = delete;
    SceneBuild& operator=(const SceneBuild&) = delete;

    // Builds whole top-level entries until at least `objects` more objects exist or all are
    // built; true once all are. Throws LevelDataError.
    bool BuildSome(int objects);
    // Sets every field and runs the creation hooks. Throws LevelDataError.
    void Finish();

    int objectsTotal() const;
    int objectsBuilt() const;

   private:
    struct State;
    std::unique_ptr<State> state_;
  };

  // Checks a template's structure (keys, component types, field names) without building it.
  static void ValidateTemplate(const nlohmann::json& root, const std::string& file);
  // Checks every field value of a template by building it where no hook runs.
  static void CheckTemplateValues(const Template& original);

  // Builds a copy of a template under `parent` at a world pose and runs its creation hooks.
  // The copy is named after the template's object with "(Clone)" appended.
  static SceneObject* Instantiate(Scene& scene, const Template& original, const Vec3* position,
                                  const Quat* rotation, SceneObject* parent);

  // The level data of a live object and its subtree: what a copy of it is built from.
  static nlohmann::json Describe(const SceneObject& object);
  // Builds a copy of a live object (see Scene::Instantiate).
  static SceneObject* Clone(Scene& scene, const SceneObject& original, const Vec3& position, const Quat& rotation,
                            SceneObject* parent);

 private:
  static void CopyStates(const SceneObject& original, SceneObject& copy);
};

}  // namespace engine
