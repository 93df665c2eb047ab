/*
 * Runs the mode page: picking a card marks it, sets the static `modenumber` and stores the mode's
 * text, and the next buttons then show LevelsPanel. The race settings make a round trip through
 * StoredData: the dropdowns are filled from it at start and written back by SetValues. A flag in
 * GlobalScripts can make OnStart skip this page and go straight to the levels.
 */
#include "frontend/ModesSelection.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/Text.h"
#include "frontend/GlobalScripts.h"
#include "frontend/StoredData.h"

namespace {

void Show(const engine::Ref<engine::SceneObject>& object, bool shown) {
  if (object) object->SetActive(shown);
}

// Gives null for an unset card or one with fewer than two children, so callers test the result
// before using it.
engine::SceneObject* Marker(engine::SceneObject* card) {
  return card && card->children().size() > 1 ? card->children()[1] : nullptr;
}

// The difficulty entries of the settings panel, by entry index.
const char* const kDifficulties[] = {"Custom", "Easy", "Medium", "Hard"};

}  // namespace

// A text's position is its mode number and also its index into `Modes`, so the cards must follow
// the same order.
const std::vector<std::string>& ModesSelection::ModeTexts() {
  static const std::vector<std::string> texts = {"Circuit",     "Lap Knockout", "Time Trial", "Speed Trap",
                                                 "Checkpoints", "Elimination",  "Drift"};
  return texts;
}

// The match is exact: "Time Trial" gives 2, but "TimeTrial" without the space gives -1.
int ModesSelection::ModeNumber(const std::string& text) {
  const auto& texts = ModeTexts();
  for (size_t k = 0; k < texts.size(); ++k) {
    if (texts[k] == text) return static_cast<int>(k);
  }
  return -1;
}

void ModesSelection::OnStart() {
  // Full volume until the menu's sound slider is first moved, as the slider shows it.
  if (Sound) Sound->volume = StoredData::SoundVolume();
  ShowCoins();
  // No card starts out marked, and the next button stays hidden until one is picked.
  AllSelectorsOff();
  ShowStoredSettings();
  Show(loading, true);
  // The race's next button: straight to the level page of the mode just played.
  if (GlobalScripts::levelPageOnArrival) {
    // Cleared on use, so the next ordinary arrival starts on the mode page. `modenumber` needs no
    // setting here: being static, it still holds the last mode picked.
    GlobalScripts::levelPageOnArrival = false;
    Show(Selectlapspanel, false);
    object().SetActive(false);
    Show(LevelsPanel, true);
  }
}

// Scrolls the card list towards the side asked for last, at one unit per second. `once` remembers
// the end reached last: it turns true at `max` and false again at `min`, and it lets the list move
// right only while false and left only while true.
void ModesSelection::OnUpdate() {
  ShowCoins();
  engine::ui::Scrollbar* list = ModesScrollview.get();
  if (!list) return;
  const float step = engine::Time::deltaTime();
  if (right) {
    // With the default `max` of 0.657, a sweep from 0 takes about two thirds of a second. The last
    // step can land a little past `max`, hence the >= in the end test.
    if (list->value() < max && !once) list->SetValue(list->value() + step);
    if (list->value() >= max) once = true;
  }
  if (left) {
    if (list->value() > min && once) list->SetValue(list->value() - step);
    if (list->value() <= min) once = false;
  }
}

void ModesSelection::ShowCoins() {
  if (Coins) Coins->text = "$" + std::to_string(StoredData::Coins());
}

// The counterpart of SetValues: 3 stored laps select entry 2. A setting that was never stored
// leaves its dropdown on the entry it already shows.
void ModesSelection::ShowStoredSettings() {
  const std::optional<int> laps = StoredData::Laps();
  const std::optional<int> opponents = StoredData::Opponents();
  const std::optional<std::string> difficulty = StoredData::AiDifficulty();
  if (LapDropdown && laps) LapDropdown->SetValueWithoutNotify(*laps - 1);
  if (AIRacersDropdown && opponents) AIRacersDropdown->SetValueWithoutNotify(*opponents - 1);
  if (RacetypeDropdown && difficulty) {
    for (int k = 0; k < 4; ++k) {
      // A stored text that matches none of the four names changes nothing.
      if (*difficulty == kDifficulties[k]) RacetypeDropdown->SetValueWithoutNotify(k);
    }
  }
}

// An unknown text still clears the markers and hides the next button, but `modenumber` and the
// stored race type keep their earlier values.
void ModesSelection::SelecMode(const std::string& text) {
  AllSelectorsOff();
  const int mode = ModeNumber(text);
  if (mode < 0) return;
  // With fewer cards than modes, the mode is still chosen, just without a marker.
  if (mode < static_cast<int>(Modes.size())) {
    if (engine::SceneObject* marker = Marker(Modes[mode].get())) marker->SetActive(true);
  }
  Show(NextButton_onModes, true);
  modenumber = mode;
  StoredData::SetRaceType(text);
}

// Only sets the direction; OnUpdate does the moving. The two flags exclude each other, so the list
// is not pulled both ways.
void ModesSelection::rightbtn() {
  right = true;
  left = false;
}

void ModesSelection::leftbtn() {
  left = true;
  right = false;
}

// Moves on without calling SetValues, so the race settings stored earlier stay in force.
void ModesSelection::Next_on_Modes() {
  Show(loading, true);
  Show(Selectlapspanel, false);
  Show(LevelsPanel, true);
}

void ModesSelection::Next_on_LapsPanel() {
  Show(loading, true);
  Show(Selectlapspanel, false);
  // The way on from the settings panel is where the dropdown choices get stored.
  SetValues();
  object().SetActive(false);
  Show(LevelsPanel, true);
}

// Entry 1 of the difficulty list stores "Easy", and entry 4 of the opponents list stores 5. The
// range check keeps an entry outside the four names from reading past the table.
void ModesSelection::SetValues() {
  if (const engine::ui::Dropdown* difficulty = RacetypeDropdown.get()) {
    const int entry = difficulty->value();
    if (entry >= 0 && entry < 4) StoredData::SetAiDifficulty(kDifficulties[entry]);
  }
  if (AIRacersDropdown) StoredData::SetOpponents(AIRacersDropdown->value() + 1);
  if (LapDropdown) StoredData::SetLaps(LapDropdown->value() + 1);
}

void ModesSelection::backbtnonModes() { engine::Scenes::Load("MainMenu"); }

// Hides the next button along with the markers, because without a marked card there is no fresh
// pick to go on with.
void ModesSelection::AllSelectorsOff() {
  for (const auto& card : Modes) {
    if (engine::SceneObject* marker = Marker(card.get())) marker->SetActive(false);
  }
  Show(NextButton_onModes, false);
}

// Closing the settings this way skips SetValues, so changed dropdowns are not stored. Both
// branches report the press as handled.
bool ModesSelection::OnBack() {
  if (Selectlapspanel && Selectlapspanel->activeSelf()) {
    Selectlapspanel->SetActive(false);
  } else {
    backbtnonModes();
  }
  return true;
}

// `modenumber` is not registered: it is static and belongs to no single component.
void ModesSelection::Describe(engine::TypeBuilder<ModesSelection>& type) {
  type.Field("Coins", &ModesSelection::Coins)
      .Field("Sound", &ModesSelection::Sound)
      .Field("NextButton_onModes", &ModesSelection::NextButton_onModes)
      .Field("Selectlapspanel", &ModesSelection::Selectlapspanel)
      .Field("LevelsPanel", &ModesSelection::LevelsPanel)
      .Field("ModesScrollview", &ModesSelection::ModesScrollview)
      .Field("Modes", &ModesSelection::Modes)
      .Field("LapDropdown", &ModesSelection::LapDropdown)
      .Field("AIRacersDropdown", &ModesSelection::AIRacersDropdown)
      .Field("RacetypeDropdown", &ModesSelection::RacetypeDropdown)
      .Field("min", &ModesSelection::min)
      .Field("max", &ModesSelection::max)
      .Field("left", &ModesSelection::left)
      .Field("right", &ModesSelection::right)
      .Field("once", &ModesSelection::once)
      .Field("loading", &ModesSelection::loading)
      .Field("LevelPanels", &ModesSelection::LevelPanels);
  type.Method("SelecMode", &ModesSelection::SelecMode)
      .Method("rightbtn", &ModesSelection::rightbtn)
      .Method("leftbtn", &ModesSelection::leftbtn)
      .Method("Next_on_Modes", &ModesSelection::Next_on_Modes)
      .Method("Next_on_LapsPanel", &ModesSelection::Next_on_LapsPanel)
      .Method("SetValues", &ModesSelection::SetValues)
      .Method("backbtnonModes", &ModesSelection::backbtnonModes)
      .Method("AllSelectorsOff", &ModesSelection::AllSelectorsOff);
}
