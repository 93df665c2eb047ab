#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Reflection.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/TextMesh.h"
#include "race/Statistics.h"

// The floating label over an opponent: its rank, name and distance to the player. It shows
// for the racer close ahead of the player, so the player sees whom to catch next.
class RacerName : public engine::Component {
 public:
  enum class DisplayMode : int { OnlyRankAhead = 0, AlwaysDisplay = 1 };

  DisplayMode displayMode = DisplayMode::OnlyRankAhead;
  engine::Ref<engine::SceneObject> target;
  engine::Ref<Statistics> target_stats;
  engine::Ref<engine::ui::TextMesh> racerPosition;
  engine::Ref<engine::ui::TextMesh> racerName;
  engine::Ref<engine::ui::TextMesh> racerDistance;
  engine::Vec3 positionOffset{0, 1.5f, 0.5f};
  float visibleDistance = 30;
  engine::Ref<engine::SceneObject> player;

  // Called by the race manager once `target` is set: sits the label over the racer and
  // makes it ride along.
  void Initialize();
  float GetDistanceFromPlayer() const;
  // True when the labelled racer lies behind the player.
  bool IsPlayerAhead() const;
  void Display();

  static void Describe(engine::TypeBuilder<RacerName>& type);

  // How much of a label shows while it lies under a part of the HUD.
  static constexpr float kUnderHudAlpha = 0.15f;
  // The tallest line of a label on screen, as a share of the view's height: a bus right beside
  // the player, or close in front of a low camera, would otherwise wear a name a third of the
  // screen tall.
  static constexpr float kTallestLine = 0.04f;
  // How near, as a share of the view's height, a label may come to a part of the HUD before it
  // counts as lying under it: touching the countdown's digit or a clock muddles it as much.
  static constexpr float kHudMargin = 0.02f;

 protected:
  void OnUpdate() override;

 private:
  bool IsVisible(float distance) const;
  void ShowParts(bool shown);
  // Some text of the label lies on the screen over a text, gauge or button of the race HUD.
  bool UnderHud() const;
  void ApplyFade();
  // Shrinks the label about its name's line as far as the size cap asks, and no further.
  void CapSize();

  float fade_ = 1;
  struct Look {
    float text = 1, outline = 1;
  };
  std::vector<Look> looks_;  // the texts' own alphas, faded from
  struct Size {
    float lineHeight = 0;
    engine::Vec3 localPosition{0, 0, 0};
  };
  std::vector<Size> sizes_;  // the texts' own line heights and places, shrunk from
  float scale_ = 1;
};
