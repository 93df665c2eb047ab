/*
 * Switches a vehicle between its factory look and the colours and rims on offer. Creation records
 * what the parts wear, and the two Apply methods read that record to give index 0 back, so it has
 * to be taken before the first repaint. At start, a vehicle tagged Player reads its two stored
 * indices, which are checked against the lists before they are applied. A copied vehicle inherits
 * the record together with the current indices.
 */
#include "vehicles/VehicleLook.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/prefs/Prefs.h"

void VehicleLook::BodyColor::Describe(engine::TypeBuilder<BodyColor>& type) {
  type.Field("name", &BodyColor::name);
  type.Field("color", &BodyColor::color);
}

void VehicleLook::Rim::Describe(engine::TypeBuilder<Rim>& type) {
  type.Field("name", &Rim::name);
  type.Field("mesh", &Rim::mesh);
  type.Field("material", &Rim::material);
}

void VehicleLook::Describe(engine::TypeBuilder<VehicleLook>& type) {
  type.Field("vehicleName", &VehicleLook::vehicleName);
  type.Field("bodyColors", &VehicleLook::bodyColors);
  type.Field("rims", &VehicleLook::rims);
  type.Field("paintParts", &VehicleLook::paintParts);
  type.Field("bodyPart", &VehicleLook::bodyPart);
  type.Field("bareBody", &VehicleLook::bareBody);
  type.Field("rimParts", &VehicleLook::rimParts);
  type.Field("wheelParts", &VehicleLook::wheelParts);
  type.Field("bareWheel", &VehicleLook::bareWheel);
  type.Method("ApplyBodyColor", &VehicleLook::ApplyBodyColor);
  type.Method("ApplyRim", &VehicleLook::ApplyRim);
  type.Method("ApplyStoredLook", &VehicleLook::ApplyStoredLook);
}

// An index outside the list falls back to the first colour: with three colours, both -1 and 3 give
// colour 0. White is returned only when the list is empty.
engine::Color VehicleLook::BodyColorSwatch(int index) const {
  if (index >= 0 && index < BodyColorCount()) return bodyColors[static_cast<size_t>(index)].color;
  return bodyColors.empty() ? engine::Color::White() : bodyColors.front().color;
}

std::string VehicleLook::BodyColorName(int index) const {
  return index >= 0 && index < BodyColorCount() ? bodyColors[static_cast<size_t>(index)].name : std::string();
}

std::string VehicleLook::RimName(int index) const {
  return index >= 0 && index < RimCount() ? rims[static_cast<size_t>(index)].name : std::string();
}

void VehicleLook::OnCreate() {
  if (remembered_) return;  // a copy brought its original's
  remembered_ = true;
  for (const engine::Ref<engine::MeshRenderer>& part : paintParts) {
    const engine::MeshRenderer* renderer = part.get();
    // A missing renderer or one without materials still gets a null entry, so that
    // factoryPaint_[k] keeps belonging to paintParts[k].
    factoryPaint_.push_back(renderer && !renderer->materials.empty() ? renderer->materials.front() : nullptr);
  }
  if (const engine::MeshFilter* body = bodyPart.get()) factoryBody_ = body->mesh;
  for (const engine::Ref<engine::MeshFilter>& part : wheelParts) {
    const engine::MeshFilter* wheel = part.get();
    factoryWheels_.push_back(wheel ? wheel->mesh : nullptr);
  }
}

void VehicleLook::OnStart() {
  if (object().CompareTag("Player")) ApplyStoredLook();
}

// The original must be a VehicleLook, since the cast is unchecked. Carrying remembered_ over makes
// OnCreate skip its recording; otherwise a copy of a repainted vehicle would record the new paint
// as its factory look.
void VehicleLook::CopyStateFrom(const engine::Component& original) {
  const auto& look = static_cast<const VehicleLook&>(original);
  // The renderers bring their own materials along; this only remembers what they wear.
  bodyColor_ = look.bodyColor_;
  rim_ = look.rim_;
  factoryPaint_ = look.factoryPaint_;
  factoryBody_ = look.factoryBody_;
  factoryWheels_ = look.factoryWheels_;
  remembered_ = look.remembered_;
}

void VehicleLook::ApplyBodyColor(int index) {
  if (index < 0 || index >= BodyColorCount()) return;
  // The whole body shows the factory paint; another colour needs the panels apart.
  const bool whole = index == 0 && bareBody && factoryBody_;
  if (engine::MeshFilter* body = bodyPart.get(); body && bareBody && factoryBody_) {
    body->mesh = whole ? factoryBody_ : bareBody;
  }
  for (size_t k = 0; k < paintParts.size(); ++k) {
    engine::MeshRenderer* renderer = paintParts[k].get();
    if (!renderer || renderer->materials.empty()) continue;
    // Panels are switched only when both body meshes are known; without them the body cannot take
    // over the paint, so the panels stay as they are.
    if (bareBody && factoryBody_) renderer->object().SetActive(!whole);
    const std::shared_ptr<const engine::Material>& factory = k < factoryPaint_.size() ? factoryPaint_[k] : nullptr;
    // Colour 0 without a remembered material falls through and is painted from the list like any
    // other colour.
    if (index == 0 && factory) {
      renderer->SetSharedMaterial(factory);
      continue;
    }
    engine::Material* paint = renderer->material();
    if (!paint) continue;
    const float alpha = paint->color.a;  // a see-through copy stays see-through
    paint->color = bodyColors[static_cast<size_t>(index)].color;
    paint->color.a = alpha;
  }
  bodyColor_ = index;
}

void VehicleLook::ApplyRim(int index) {
  if (index < 0 || index >= RimCount()) return;
  const Rim& rim = rims[static_cast<size_t>(index)];
  // The whole wheels show the factory rim; another rim needs bare tyres.
  const bool split = bareWheel && factoryWheels_.size() == wheelParts.size();
  if (split) {
    for (size_t k = 0; k < wheelParts.size(); ++k) {
      if (engine::MeshFilter* wheel = wheelParts[k].get(); wheel && factoryWheels_[k]) {
        wheel->mesh = index == 0 ? factoryWheels_[k] : bareWheel;
      }
    }
  }
  for (const engine::Ref<engine::MeshFilter>& part : rimParts) {
    engine::MeshFilter* filter = part.get();
    if (!filter) continue;
    if (split) filter->object().SetActive(index != 0);
    if (rim.mesh) filter->mesh = rim.mesh;
    if (rim.material) {
      if (auto* renderer = filter->object().GetComponent<engine::MeshRenderer>()) renderer->SetSharedMaterial(rim.material);
    }
  }
  rim_ = index;
}

// Joins key and vehicle name, so "CurrentRim" and "City Bus" read "CurrentRimCity Bus". An absent
// key gives 0 silently, while a stored 4 with four rims (0 to 3) gives 0 with a warning.
int VehicleLook::StoredIndex(const char* key, int count, const char* what) const {
  const engine::Prefs* prefs = engine::Prefs::Current();
  const std::string name = key + vehicleName;
  if (!prefs || !prefs->HasKey(name)) return 0;
  const int index = prefs->GetInt(name);
  if (index >= 0 && index < count) return index;
  engine::Log::Warning("Stored " + name + " = " + std::to_string(index) + " is none of the " + std::to_string(count) +
                       " " + what + " of " + vehicleName + "; it keeps its factory look");
  return 0;
}

// With an empty list the index comes back as 0, which the Apply method then rejects, leaving the
// parts untouched.
void VehicleLook::ApplyStoredLook() {
  ApplyBodyColor(StoredIndex(kBodyColorKey, BodyColorCount(), "colours"));
  ApplyRim(StoredIndex(kRimKey, RimCount(), "rims"));
}
