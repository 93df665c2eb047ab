/*
 * Decides once, in OnStart, whether the hint shows, and marks it as seen in the same step. While
 * showing_ is set, OnUpdate refreshes the words each frame and counts the time since the race
 * start, until Hide ends both.
 */
#include "hud/FirstRaceHint.h"

#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/prefs/Prefs.h"
#include "input/PlayerControl.h"
#include "race/RaceManager.h"

void FirstRaceHint::Describe(engine::TypeBuilder<FirstRaceHint>& type) {
  type.Field("hintText", &FirstRaceHint::hintText);
  type.Field("keyboardHint", &FirstRaceHint::keyboardHint);
  type.Field("touchHint", &FirstRaceHint::touchHint);
  type.Field("showFor", &FirstRaceHint::showFor);
  type.Field("shownKey", &FirstRaceHint::shownKey);
}

void FirstRaceHint::OnStart() {
  if (!hintText) hintText = GetComponent<engine::ui::Text>();
  engine::Prefs* prefs = engine::Prefs::Current();
  if (!hintText || (prefs && prefs->GetInt(shownKey) != 0)) {
    Hide();
    return;
  }
  hintText->SetEnabled(true);
  showing_ = true;
  // Written now, so a race left early still counts as the first one.
  if (prefs) prefs->SetInt(shownKey, 1);
}

void FirstRaceHint::OnUpdate() {
  if (!showing_) return;
  // The words follow the controls the player's bus reads, which may change after the grid forms.
  const engine::SceneObject* player = scene().FindWithTag("Player");
  // With no player or no PlayerControl yet, the keyboard wording is used.
  const PlayerControl* control = player ? player->GetComponent<PlayerControl>() : nullptr;
  const bool touch = control && control->inputType == PlayerControl::InputTypes::Mobile;
  hintText->text = touch ? touchHint : keyboardHint;
  const RaceManager* race = RaceManager::instance.get();
  // Holds the clock at zero until the race starts; without a RaceManager it runs from the first
  // frame.
  if (race && !race->raceStarted) return;
  sinceStart_ += engine::Time::deltaTime();
  if (sinceStart_ >= showFor) Hide();
}

void FirstRaceHint::Hide() {
  showing_ = false;
  if (engine::ui::Text* text = hintText.get()) text->SetEnabled(false);
}
