/*
 * Drives the main menu by switching panels on and off: the handlers registered in Describe show
 * one page and hide the one being left, and many raise the loading overlay as they do so. Coins
 * and volumes live in StoredData; start-up copies the stored volumes to the audio sources and
 * sliders, and the slider handlers write them back. Back picks its handler from the panels that
 * are active at that moment, so there is no separate record of the current page.
 */
#include "frontend/MainMenu_Tarmaro.h"

#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/Application.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "frontend/PlayerSelection.h"
#include "frontend/StoredData.h"
#include "frontend/profilescript.h"

engine::Ref<MainMenu_Tarmaro> MainMenu_Tarmaro::instance;

namespace {

constexpr int kBusScreen = 2;  // build index of the bus-selection scene

// An unset reference is skipped, so a handler can name a panel that the scene leaves out.
void Show(const engine::Ref<engine::SceneObject>& object, bool shown) {
  if (object) object->SetActive(shown);
}

// An unset reference counts as not showing, which lets Back fall through to its next check.
bool Showing(const engine::Ref<engine::SceneObject>& object) { return object && object->activeSelf(); }

void Write(const engine::Ref<engine::ui::Text>& text, const std::string& value) {
  if (text) text->text = value;
}

}  // namespace

void MainMenu_Tarmaro::OnCreate() { instance = this; }

void MainMenu_Tarmaro::OnStart() {
  ShowCoins();
  const float music = StoredData::MusicVolume();
  for (const auto& player : Music) {
    if (player) player->volume = music;
  }
  // The first player stands for all of them, since they share one stored volume. Setting the
  // slider without notifying keeps this fill-in from running MusicSelector and storing the value
  // again.
  if (Musicslider && !Music.empty() && Music[0]) Musicslider->SetValueWithoutNotify(Music[0]->volume);
  if (Sound) Sound->volume = StoredData::SoundVolume();
  if (Soundslider && Sound) Soundslider->SetValueWithoutNotify(Sound->volume);
  // A one-shot request kept in a static, so it outlasts the scene change. It is cleared here, or a
  // later start of the menu would open mode2 again.
  if (PlayerSelection::back) {
    Show(Loading_Panel, true);
    Show(mode2, true);
    PlayerSelection::back = false;
  }
}

// Reading the store on each update means a change of coins shows up without anyone having to
// announce it.
void MainMenu_Tarmaro::OnUpdate() { ShowCoins(); }

void MainMenu_Tarmaro::ShowCoins() {
  const std::string coins = std::to_string(StoredData::Coins());
  Write(Coins, coins);
  Write(Coins1, coins);
  Write(Coins2, coins);
}

// Refreshes just the first of the three texts at once; the other two catch up at the next
// ShowCoins.
void MainMenu_Tarmaro::UpdateCoins() { Write(Coins, std::to_string(StoredData::Coins())); }

void MainMenu_Tarmaro::settingon() {
  Show(setting, true);
  Show(Loading_Panel, true);
  Show(Menu_Panel, false);
}

void MainMenu_Tarmaro::Setting_off() {
  Show(setting, false);
  Show(Menu_Panel, true);
}

// One step forward, from mode1 to mode2. backmode2 undoes it, and backmode1 leads from mode1 to
// the menu panel.
void MainMenu_Tarmaro::mode1BTn1() {
  Show(Loading_Panel, true);
  Show(mode2, true);
  Show(mode1, false);
}

void MainMenu_Tarmaro::backmode1() {
  Show(Loading_Panel, true);
  Show(Menu_Panel, true);
  Show(mode1, false);
}

void MainMenu_Tarmaro::backmode2() {
  Show(Loading_Panel, true);
  Show(mode1, true);
  Show(mode2, false);
}

// Loads the same scene as PlaY, which gets there without passing through the mode pages.
void MainMenu_Tarmaro::mode2BTn1() { engine::Scenes::Load(kBusScreen); }

// The interstitial that followed belongs to the advertising, which this game does not have.
void MainMenu_Tarmaro::PlaY() { engine::Scenes::Load(kBusScreen); }

// Only asks the question: Exit_Yes does the quitting, and Exit_No brings the menu panel back.
void MainMenu_Tarmaro::Exit() {
  Show(Exit_Panel, true);
  Show(Loading_Panel, true);
  Show(Menu_Panel, false);
}

void MainMenu_Tarmaro::Exit_No() {
  Show(Exit_Panel, false);
  Show(Menu_Panel, true);
}

void MainMenu_Tarmaro::Exit_Yes() { engine::Application::Quit(); }

// The member pointer selects which MenuLinks text to open, so the three link buttons share one
// check. Null links and an empty address end alike: if the file has no "store" key, RateUS logs
// "No address set for the store page" and opens nothing.
void MainMenu_Tarmaro::Open(const std::string MenuLinks::*address, const char* what) {
  if (!links || (*links.*address).empty()) {
    engine::Log::Warning(std::string("No address set for the ") + what + " page");
    return;
  }
  engine::Application::OpenURL(*links.*address);
}

void MainMenu_Tarmaro::RateUS() { Open(&MenuLinks::store, "store"); }
void MainMenu_Tarmaro::MoreApps() { Open(&MenuLinks::moreApps, "more apps"); }
void MainMenu_Tarmaro::Privacy() { Open(&MenuLinks::privacy, "privacy policy"); }

void MainMenu_Tarmaro::MusicSelector() {
  // Without a slider there is no value to take, so the stored volume is left as it was.
  if (!Musicslider) return;
  const float volume = Musicslider->value();
  for (const auto& player : Music) {
    if (player) player->volume = volume;
  }
  StoredData::SetMusicVolume(volume);
}

void MainMenu_Tarmaro::volumeSelector() {
  if (!Soundslider) return;
  // The volume is stored even when there is no Sound source to apply it to.
  if (Sound) Sound->volume = Soundslider->value();
  StoredData::SetSoundVolume(Soundslider->value());
}

// The first match returns, so one press undoes one step, and the exit question is tested before
// the pages. From mode2, the first press shows mode1, the second the menu panel, the third asks
// about leaving, and a fourth closes that question again.
void MainMenu_Tarmaro::Back() {
  if (Showing(Exit_Panel)) return Exit_No();
  // The menu holds no reference to the profile pages, so it looks them up on each press and closes
  // the first open one.
  for (profilescript* profile : scene().FindComponents<profilescript>()) {
    if (profile->isOpen()) return profile->Close();
  }
  if (Showing(setting)) return Setting_off();
  if (Showing(mode2)) return backmode2();
  if (Showing(mode1)) return backmode1();
  Exit();
}

// The strings are the names that buttons and sliders call by, so renaming a C++ member must not
// change its string.
void MainMenu_Tarmaro::Describe(engine::TypeBuilder<MainMenu_Tarmaro>& type) {
  type.Field("Exit_Panel", &MainMenu_Tarmaro::Exit_Panel);
  type.Field("Menu_Panel", &MainMenu_Tarmaro::Menu_Panel);
  type.Field("Loading_Panel", &MainMenu_Tarmaro::Loading_Panel);
  type.Field("mode1", &MainMenu_Tarmaro::mode1);
  type.Field("mode2", &MainMenu_Tarmaro::mode2);
  type.Field("setting", &MainMenu_Tarmaro::setting);
  type.Field("Coins", &MainMenu_Tarmaro::Coins);
  type.Field("Coins1", &MainMenu_Tarmaro::Coins1);
  type.Field("Coins2", &MainMenu_Tarmaro::Coins2);
  type.Field("Musicslider", &MainMenu_Tarmaro::Musicslider);
  type.Field("Soundslider", &MainMenu_Tarmaro::Soundslider);
  type.Field("Sound", &MainMenu_Tarmaro::Sound);
  type.Field("Music", &MainMenu_Tarmaro::Music);
  type.Field("links", &MainMenu_Tarmaro::links);
  type.Method("settingon", &MainMenu_Tarmaro::settingon);
  type.Method("Setting_off", &MainMenu_Tarmaro::Setting_off);
  type.Method("PlaY", &MainMenu_Tarmaro::PlaY);
  type.Method("mode1BTn1", &MainMenu_Tarmaro::mode1BTn1);
  type.Method("mode2BTn1", &MainMenu_Tarmaro::mode2BTn1);
  type.Method("backmode1", &MainMenu_Tarmaro::backmode1);
  type.Method("backmode2", &MainMenu_Tarmaro::backmode2);
  type.Method("RateUS", &MainMenu_Tarmaro::RateUS);
  type.Method("MoreApps", &MainMenu_Tarmaro::MoreApps);
  type.Method("Privacy", &MainMenu_Tarmaro::Privacy);
  type.Method("Exit", &MainMenu_Tarmaro::Exit);
  type.Method("Exit_Yes", &MainMenu_Tarmaro::Exit_Yes);
  type.Method("Exit_No", &MainMenu_Tarmaro::Exit_No);
  type.Method("MusicSelector", &MainMenu_Tarmaro::MusicSelector);
  type.Method("volumeSelector", &MainMenu_Tarmaro::volumeSelector);
  type.Method("UpdateCoins", &MainMenu_Tarmaro::UpdateCoins);
  type.Method("Back", &MainMenu_Tarmaro::Back);
}
