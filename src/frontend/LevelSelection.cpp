/*
 * Runs the level page for whichever mode ModesSelection::modenumber names. Enabling the page
 * clears what the previous mode left, then unlocks and marks that mode's levels from stored
 * progress. Picking a level records it in GlobalScripts and reveals the next button, which loads
 * the race scene.
 */
#include "frontend/LevelSelection.h"

#include <algorithm>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "frontend/GlobalScripts.h"
#include "frontend/ModesSelection.h"
#include "frontend/StoredData.h"

namespace {

void Show(const engine::Ref<engine::SceneObject>& object, bool shown) {
  if (object) object->SetActive(shown);
}

// Gives null for a missing button or too few children, so callers test the result instead of the
// child count.
engine::SceneObject* Child(engine::SceneObject* button, size_t index) {
  return button && button->children().size() > index ? button->children()[index] : nullptr;
}
// Lock and marker are found by position alone, as the second and third child of a level button;
// reordering those children in the scene would switch the wrong objects.
engine::SceneObject* Lock(engine::SceneObject* button) { return Child(button, 1); }
engine::SceneObject* Marker(engine::SceneObject* button) { return Child(button, 2); }

}  // namespace

// Modes run from 0 to 6, and anything else gives null. LevelOpenOf uses the same range, and the 7
// in both must match their arrays.
std::vector<engine::Ref<engine::SceneObject>>* LevelSelection::LevelsOf(int mode) {
  std::vector<engine::Ref<engine::SceneObject>>* lists[] = {&Levels,  &Levels1, &Levels2, &Levels3,
                                                              &Levels4, &Levels5, &Levels6};
  return mode >= 0 && mode < 7 ? lists[mode] : nullptr;
}

// Returns a pointer to the field itself, so OpenLevels can store the repaired count through it.
int* LevelSelection::LevelOpenOf(int mode) {
  int* fields[] = {&levelOpen, &levelOpen1, &levelOpen2, &levelOpen3, &levelOpen4, &levelOpen5, &levelOpen6};
  return mode >= 0 && mode < 7 ? fields[mode] : nullptr;
}

void LevelSelection::OnEnable() {
  ShowCoins();
  AllLevelsSrollviewoff();
  const int mode = ModesSelection::modenumber;
  if (mode >= 0 && mode < static_cast<int>(LevelsScrollviews.size())) Show(LevelsScrollviews[mode], true);
  // Has to come before OpenLevels, which switches on the marker of the furthest open level; the
  // other way round that marker would be cleared again.
  AllLevelSelectorsOff();
  OpenLevels();
}

// Coins are read again on each update, so a change in the balance shows while the page is open.
void LevelSelection::OnUpdate() { ShowCoins(); }

void LevelSelection::ShowCoins() {
  if (Coins) Coins->text = "$" + std::to_string(StoredData::Coins());
}

// The open count is repaired on every opening (1..12, written back), then the first n levels of
// the mode lose their locks; the rest keep the locked look the scene gives them.
void LevelSelection::OpenLevels() {
  const int mode = ModesSelection::modenumber;
  int* open = LevelOpenOf(mode);
  std::vector<engine::Ref<engine::SceneObject>>* list = LevelsOf(mode);
  // Without a current Prefs the page stays as the scene has it, with no level unlocked.
  if (!open || !list || !engine::Prefs::Current()) return;
  *open = StoredData::ClampOpenLevels(mode);
  const std::vector<engine::Ref<engine::SceneObject>>& levels = *list;
  // Both limits count: with 3 open, buttons 0, 1 and 2 are unlocked, and a shorter list ends the
  // loop early. The counter is the reflected field i, so it keeps its last value.
  for (i = 0; i < *open && i < static_cast<int>(levels.size()); ++i) {
    engine::SceneObject* button = levels[i].get();
    if (!button) continue;
    if (engine::SceneObject* lock = Lock(button)) lock->SetActive(false);
    if (auto* control = button->GetComponent<engine::ui::Button>()) control->interactable = true;
  }
  // The furthest open level is marked, for every mode, without being picked.
  if (*open - 1 < static_cast<int>(levels.size())) {
    // With 3 open this is button 2. The count is at least 1, so the index cannot go below 0.
    if (engine::SceneObject* marker = Marker(levels[*open - 1].get())) marker->SetActive(true);
  }
}

void LevelSelection::SelectLevel(int index) {
  // This also hides the next button, so the button is shown again at the end of the method.
  AllLevelSelectorsOff();
  GlobalScripts::CurrLevelIndex = index;
  const std::vector<engine::Ref<engine::SceneObject>>* levels = LevelsOf(ModesSelection::modenumber);
  // Only the marker depends on this check; the index is stored and the next button shown whatever
  // its value.
  if (levels && index >= 0 && index < static_cast<int>(levels->size())) {
    if (engine::SceneObject* marker = Marker((*levels)[index].get())) marker->SetActive(true);
  }
  Show(NextButton_On_Levels, true);
}

void LevelSelection::NextOnLevels() {
  // The race scene's level comes from GlobalScripts::CurrLevelIndex, which SelectLevel sets before
  // it shows the next button.
  engine::Scenes::Load("GamePlay 1");
  // Advertising would be asked for an interstitial here; it is not built.
}

void LevelSelection::BackFromLevels() {
  Show(LoadingPanel, true);
  object().SetActive(false);
  Show(ModePanel, true);
}

void LevelSelection::AllLevelsSrollviewoff() {
  for (const auto& list : LevelsScrollviews) Show(list, false);
}

// Every mode's markers go off, so the one shown is always the current mode's.
void LevelSelection::AllLevelSelectorsOff() {
  // The result of LevelsOf is used without a null test, so this bound must stay within the modes
  // it accepts.
  for (int mode = 0; mode < 7; ++mode) {
    for (const auto& button : *LevelsOf(mode)) {
      if (engine::SceneObject* marker = Marker(button.get())) marker->SetActive(false);
    }
  }
  // With no marker left nothing counts as picked. The marker that OpenLevels adds later does not
  // bring the button back; only SelectLevel does.
  Show(NextButton_On_Levels, false);
}

void LevelSelection::Describe(engine::TypeBuilder<LevelSelection>& type) {
  type.Field("Coins", &LevelSelection::Coins)
      .Field("ModePanel", &LevelSelection::ModePanel)
      .Field("LevelsScrollviews", &LevelSelection::LevelsScrollviews)
      .Field("Levels", &LevelSelection::Levels)
      .Field("Levels1", &LevelSelection::Levels1)
      .Field("Levels2", &LevelSelection::Levels2)
      .Field("Levels3", &LevelSelection::Levels3)
      .Field("Levels4", &LevelSelection::Levels4)
      .Field("Levels5", &LevelSelection::Levels5)
      .Field("Levels6", &LevelSelection::Levels6)
      .Field("NextButton_On_Levels", &LevelSelection::NextButton_On_Levels)
      .Field("levelOpen", &LevelSelection::levelOpen)
      .Field("levelOpen1", &LevelSelection::levelOpen1)
      .Field("levelOpen2", &LevelSelection::levelOpen2)
      .Field("levelOpen3", &LevelSelection::levelOpen3)
      .Field("levelOpen4", &LevelSelection::levelOpen4)
      .Field("levelOpen5", &LevelSelection::levelOpen5)
      .Field("levelOpen6", &LevelSelection::levelOpen6)
      .Field("i", &LevelSelection::i)
      .Field("LoadingPanel", &LevelSelection::LoadingPanel);
  type.Method("SelectLevel", &LevelSelection::SelectLevel)
      .Method("NextOnLevels", &LevelSelection::NextOnLevels)
      .Method("BackFromLevels", &LevelSelection::BackFromLevels)
      .Method("AllLevelsSrollviewoff", &LevelSelection::AllLevelsSrollviewoff)
      .Method("AllLevelSelectorsOff", &LevelSelection::AllLevelSelectorsOff);
}
