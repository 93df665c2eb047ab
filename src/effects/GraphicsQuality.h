#pragma once

#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "engine/render/Graphics.h"

// Turns the player's graphics level (the stored int "GraphicLevel") into what the renderer
// may spend. Each level gives up something a player sees for something a phone feels:
//
// | level      | sun's shadows                          | mirror water | scenery |
// |------------|----------------------------------------|--------------|---------|
// | 0 Low      | none                                   | plain water  | 40 %    |
// | 1 Medium   | hard, 1024 map, 60 % of the distance   | reflects     | 70 %    |
// | 2 High     | as the scene has them (soft, 2048 map) | reflects     | all     |
//
// With no level stored the game runs at High, what a desktop draws comfortably. One sits in
// each scene that draws the world; it applies the level when the scene is made, and again
// whenever Apply is called (a settings screen's drop-down, after it stores a new level).
class GraphicsQuality : public engine::Component {
 public:
  enum Level : int { Low = 0, Medium = 1, High = 2 };

  static constexpr const char* kGraphicLevelKey = "GraphicLevel";

  // The stored level, brought into Low..High; High when none is stored.
  static int StoredLevel();
  static engine::QualitySettings SettingsFor(int level);

  // Reads the stored level and hands its settings to the renderer; a stored level out of
  // range is used as the nearest one, with a warning.
  void Apply();

  static void Describe(engine::TypeBuilder<GraphicsQuality>& type);

 protected:
  void OnCreate() override;
};
