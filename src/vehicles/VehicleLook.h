#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflection.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"

// How a vehicle looks: the colours its body panels can be painted in and the rims its wheels
// can wear, each list starting with the factory look (index 0). Paint goes on the panels'
// material only, so glass, lamps, livery and tyres keep theirs; a rim swaps the rim parts' mesh
// and material.
//
// The factory look is drawn whole: the body part's mesh carries the factory paint and each
// wheel part its factory rim, so every bus of a kind, and every wheel, draws in one call. Only
// another colour shows the paint parts (the body part then draws bareBody, its mesh without the
// paint), and only another rim shows the rim parts (the wheels then draw bareWheel, the tyre).
// Without a bare mesh the parts are always shown and only their materials change.
//
// In a race the player's vehicle puts on the look stored for it ("CurrentBodyColor" and
// "CurrentRim" followed by vehicleName) before the first frame, so the grid already shows it.
// Everyone else keeps the factory look: a grid of repainted rivals would hide the player's own
// choice, which is the point of buying one.
class VehicleLook : public engine::Component {
 public:
  struct BodyColor {
    std::string name;
    engine::Color color = engine::Color::White();

    static void Describe(engine::TypeBuilder<BodyColor>& type);
  };

  struct Rim {
    std::string name;
    std::shared_ptr<const engine::Mesh> mesh;          // none: the rim parts keep their mesh
    std::shared_ptr<const engine::Material> material;  // none: the rim parts keep their material

    static void Describe(engine::TypeBuilder<Rim>& type);
  };

  // The display name the stored keys are built from ("City Bus"), as the menus show it.
  std::string vehicleName;
  std::vector<BodyColor> bodyColors;
  std::vector<Rim> rims;
  // The body panels that take the paint, and the body drawn whole in the factory look.
  std::vector<engine::Ref<engine::MeshRenderer>> paintParts;
  engine::Ref<engine::MeshFilter> bodyPart;
  std::shared_ptr<const engine::Mesh> bareBody;
  // The rims' mesh filters (each with its renderer), and the wheels drawn whole in the factory look.
  std::vector<engine::Ref<engine::MeshFilter>> rimParts;
  std::vector<engine::Ref<engine::MeshFilter>> wheelParts;
  std::shared_ptr<const engine::Mesh> bareWheel;

  static constexpr const char* kBodyColorKey = "CurrentBodyColor";
  static constexpr const char* kRimKey = "CurrentRim";

  int BodyColorCount() const { return static_cast<int>(bodyColors.size()); }
  int RimCount() const { return static_cast<int>(rims.size()); }
  // The colour a menu shows for a swatch (the factory one for an index not offered).
  engine::Color BodyColorSwatch(int index) const;
  std::string BodyColorName(int index) const;
  std::string RimName(int index) const;

  // Puts a colour or rim on; 0 is the factory look, and an index not offered changes nothing.
  void ApplyBodyColor(int index);
  void ApplyRim(int index);
  int currentBodyColor() const { return bodyColor_; }
  int currentRim() const { return rim_; }

  // Puts on the look stored for vehicleName; a stored index not offered gets the factory look
  // and a warning.
  void ApplyStoredLook();

  static void Describe(engine::TypeBuilder<VehicleLook>& type);

 protected:
  void OnCreate() override;
  void OnStart() override;
  void CopyStateFrom(const engine::Component& original) override;

 private:
  int StoredIndex(const char* key, int count, const char* what) const;

  int bodyColor_ = 0;
  int rim_ = 0;
  // What the parts wore when the vehicle was made, given back for the factory look.
  std::vector<std::shared_ptr<const engine::Material>> factoryPaint_;
  std::shared_ptr<const engine::Mesh> factoryBody_;
  std::vector<std::shared_ptr<const engine::Mesh>> factoryWheels_;
  bool remembered_ = false;
};
