/*
 * Keeps one shared table of layer names, reached through Names(), in which slot 0 falls back to
 * "Default" when a new table leaves it empty.
 */
#include "engine/core/Layers.h"

namespace engine {

std::array<std::string, Layers::kCount>& Layers::Names() {
  static std::array<std::string, kCount> names = [] {
    std::array<std::string, kCount> defaults;
    defaults[0] = "Default";
    return defaults;
  }();
  return names;
}

int Layers::NameToLayer(std::string_view name) {
  // Unnamed layers hold an empty string, so an empty name would otherwise match the first of them.
  if (name.empty()) return -1;
  const auto& names = Names();
  for (int k = 0; k < kCount; ++k) {
    if (names[k] == name) return k;
  }
  return -1;
}

const std::string& Layers::LayerToName(int layer) {
  static const std::string none;
  return layer >= 0 && layer < kCount ? Names()[layer] : none;
}

void Layers::SetNames(const std::array<std::string, kCount>& names) {
  Names() = names;
  if (Names()[0].empty()) Names()[0] = "Default";
}

void Layers::ResetToDefaults() {
  Names() = {};
  Names()[0] = "Default";
}

}  // namespace engine
