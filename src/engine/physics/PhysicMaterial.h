#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Reflection.h"

namespace engine {

// How a collider's surface rubs and bounces. Shared materials are asset files
// (assets/physics/<name>.json); a collider's own copy is named "<name> (Instance)".
class PhysicMaterial {
 public:
  float dynamicFriction = 0.6f;
  float staticFriction = 0.6f;
  float bounciness = 0;

  PhysicMaterial() = default;
  explicit PhysicMaterial(std::string name) : name_(std::move(name)) {}

  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }

  // The shared material by name from the current assets (cached), or nullptr when there is
  // no such file. A broken file logs one error and yields nullptr.
  static std::shared_ptr<const PhysicMaterial> Load(std::string_view name);
  // Makes a shared material from code; Load finds it by name from then on.
  static std::shared_ptr<const PhysicMaterial> Create(std::string name, float dynamicFriction, float staticFriction,
                                                      float bounciness);

  static void Describe(TypeBuilder<PhysicMaterial>& type) {
    type.Field("dynamicFriction", &PhysicMaterial::dynamicFriction);
    type.Field("staticFriction", &PhysicMaterial::staticFriction);
    type.Field("bounciness", &PhysicMaterial::bounciness);
  }

 private:
  std::string name_;
};

}  // namespace engine
