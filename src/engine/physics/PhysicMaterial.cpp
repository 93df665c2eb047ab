/*
 * Keeps shared surface materials in two process-wide maps and hands them out as pointers to const.
 * Create fills the map keyed by name. Load looks there first, then resolves a JSON file through
 * the current Resources and caches the parsed result by its path, so a material made by code hides
 * a file of the same name.
 */
#include "engine/physics/PhysicMaterial.h"

#include <filesystem>
#include <map>

#include "engine/core/LevelData.h"
#include "engine/core/LevelDataError.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"

namespace engine {
namespace {

using Library = std::map<std::string, std::shared_ptr<const PhysicMaterial>, std::less<>>;

// Materials made by code, by name.
Library& Created() {
  static Library created;
  return created;
}

// Materials read from files, by file path (each assets folder has its own).
Library& Loaded() {
  static Library loaded;
  return loaded;
}

}  // namespace

std::shared_ptr<const PhysicMaterial> PhysicMaterial::Create(std::string name, float dynamicFriction,
                                                             float staticFriction, float bounciness) {
  auto material = std::make_shared<PhysicMaterial>(name);
  material->dynamicFriction = dynamicFriction;
  material->staticFriction = staticFriction;
  material->bounciness = bounciness;
  // Replaces an earlier entry of this name; whoever holds the old pointer keeps the old values.
  Created()[name] = material;
  return material;
}

// Drops trailing suffixes one by one, so "Ice (Instance) (Instance)" finds "Ice"; a name that is
// nothing but the suffix stays as it is.
std::shared_ptr<const PhysicMaterial> PhysicMaterial::Load(std::string_view name) {
  // A collider's own copy is written out under its shared material's name plus " (Instance)".
  constexpr std::string_view kInstance = " (Instance)";
  while (name.size() > kInstance.size() && name.ends_with(kInstance)) name.remove_suffix(kInstance.size());
  if (auto it = Created().find(name); it != Created().end()) return it->second;
  if (!Resources::HasCurrent()) return nullptr;
  const std::string relative = "physics/" + std::string(name) + ".json";
  const auto file = Resources::Current().Resolve(relative);
  if (!file) return nullptr;
  const std::string key = file->string();
  if (auto it = Loaded().find(key); it != Loaded().end()) return it->second;
  std::error_code ignored;
  if (!std::filesystem::is_regular_file(*file, ignored)) return nullptr;
  try {
    const nlohmann::json root = LevelData::ParseFile(*file, relative);
    auto material = std::make_shared<PhysicMaterial>(std::string(name));
    LoadContext context;
    context.file = relative;
    FieldCodec<PhysicMaterial>::Read(*material, root, context);
    // Reached only when parsing and reading both succeeded: a broken file is not cached, so the
    // next Load tries it and logs again.
    Loaded()[key] = material;
    return material;
  } catch (const LevelDataError& e) {
    Log::Error(e.what());
    return nullptr;
  }
}

}  // namespace engine
