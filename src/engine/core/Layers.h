#pragma once

#include <array>
#include <string>
#include <string_view>

namespace engine {

// The 32 named physics and rendering layers. The project file names them; the engine
// only fixes "Default" at 0.
class Layers {
 public:
  static constexpr int kCount = 32;

  // -1 when no layer has this name.
  static int NameToLayer(std::string_view name);
  static const std::string& LayerToName(int layer);
  static void SetNames(const std::array<std::string, kCount>& names);
  static void ResetToDefaults();
  static unsigned Mask(int layer) { return layer >= 0 && layer < kCount ? (1u << layer) : 0u; }

 private:
  static std::array<std::string, kCount>& Names();
};

}  // namespace engine
