/*
 * Turns a JSON file of addresses into a read-only MenuLinks. Load finds and reads the file and
 * logs failures, while Parse checks the content and reports through its error text. The caller
 * gets a fully checked object or null, not a partly filled one.
 */
#include "frontend/MenuLinks.h"

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"

std::shared_ptr<const MenuLinks> MenuLinks::Parse(std::string_view json, std::string_view file, std::string& error) {
  // With exceptions turned off, malformed text yields a discarded value; that is not an object
  // either, so the next check catches both.
  const nlohmann::json root = nlohmann::json::parse(json, nullptr, false);
  if (!root.is_object()) {
    error = std::string(file) + ": not a JSON object";
    return nullptr;
  }
  auto links = std::make_shared<MenuLinks>();
  links->name = std::string(file);
  for (const auto& [key, value] : root.items()) {
    std::string* field = key == "store" ? &links->store : key == "moreApps" ? &links->moreApps
                       : key == "privacy" ? &links->privacy : nullptr;
    // Rejecting unknown keys means a misspelling such as "moreapps" is reported instead of quietly
    // leaving that address empty.
    if (!field) {
      error = std::string(file) + ": unknown key \"" + key + "\" (the keys are store, moreApps, privacy)";
      return nullptr;
    }
    if (!value.is_string()) {
      error = std::string(file) + ": \"" + key + "\" must be a text";
      return nullptr;
    }
    *field = value.get<std::string>();
  }
  return links;
}

std::shared_ptr<const MenuLinks> MenuLinks::Load(std::string_view path) {
  const auto file = engine::Resources::Current().Resolve(path);
  const auto text = file ? engine::ReadFile(*file) : std::nullopt;
  if (!text) {
    engine::Log::Error("Cannot read the links file " + std::string(path));
    return nullptr;
  }
  std::string error;
  auto links = Parse(*text, path, error);
  if (!links) engine::Log::Error(error);
  return links;
}
