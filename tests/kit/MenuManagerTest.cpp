// The shipped kit menu: buying with the kit currency after the prompt, what may be raced, the
// keys the race is handed, the race settings' limits, the settings page and the back key.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/ScriptedInput.h"
#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"
#include "frontend/MenuSceneTest.h"
#include "kit/MenuManager.h"
#include "race/PlayerData.h"
#include "race/RaceManager.h"
#include "vehicles/VehicleLook.h"

namespace {

using State = MenuManager::State;

// The root of the menu's interface. The buses on the turntable lie outside it, so their paths are
// written without In().
constexpr const char* kCanvas = "Kit Canvas";

// Opens the kit menu on a store the test has prepared and works it through taps. The menu takes in
// the store when it opens, so a test that changes a key opens the menu again to have it count.
class MenuManagerTest : public menu_test::MenuSceneTest {
 protected:
  void OpenMenu() { Open("KitMenu"); }
  // Looked up on every call, so it still reaches the right component after a test has opened the
  // scene a second time.
  MenuManager& Menu() { return *At(kCanvas).GetComponent<MenuManager>(); }
  std::string In(const std::string& path) { return std::string(kCanvas) + "/" + path; }
  // Taps a toggle and runs the frame the tap lands in.
  void Flip(const std::string& path) {
    engine::ui::Toggle* toggle = At(path).GetComponent<engine::ui::Toggle>();
    ASSERT_NE(toggle, nullptr) << path << " is not a toggle";
    // A toggle that cannot be operated fails here with its path, rather than later as a setting
    // that did not change.
    ASSERT_TRUE(toggle->Operable()) << path << " cannot be tapped now";
    toggle->Click();
    RunFrames(1);
  }
  std::string Currency() { return TextOf(In("Currency/Amount")); }
  std::string PromptTitle() { return TextOf(In("Prompt/Panel/Title")); }
  std::string PromptText() { return TextOf(In("Prompt/Panel/Text")); }

  // Every key of the store with its value as text.
  std::map<std::string, std::string> Store() {
    // A copy, not a view: one taken before an action and one after can be compared to find what
    // the action wrote.
    std::map<std::string, std::string> all;
    for (const engine::Prefs::Entry& entry : prefs().Entries()) all[entry.key] = entry.value;
    return all;
  }
};

TEST_F(MenuManagerTest, OpeningWithoutCurrencyGivesTheStartingAmountAndKeepsEveryOtherKey) {
  prefs().SetInt("Total_Currency", 350);
  prefs().SetInt("car2", 1);
  prefs().SetString("uname", "Ann");
  prefs().SetFloat("MasterVolume", 0.4f);
  const auto before = Store();
  OpenMenu();
  auto after = Store();
  EXPECT_EQ(prefs().GetInt("Currency"), 100000);
  EXPECT_TRUE(log.Contains("Player data has been reset."));
  EXPECT_EQ(Currency(), "100,000 Cr");
  // A key that was lost reads as an empty string from the map and so fails against its old value.
  // Currency was not in the store before and is not compared.
  for (const auto& [key, value] : before) EXPECT_EQ(after[key], value) << key;
}

TEST_F(MenuManagerTest, OpeningWithCurrencyShowsItAsStored) {
  prefs().SetInt("Currency", 1234567);
  OpenMenu();
  EXPECT_EQ(prefs().GetInt("Currency"), 1234567);
  EXPECT_FALSE(log.Contains("Player data has been reset."));
  EXPECT_EQ(Currency(), "1,234,567 Cr");
  // The sign is not counted as a digit when the groups of three are made, and 999 is the largest
  // number without a separator.
  EXPECT_EQ(MenuManager::FormatCurrency(-2500), "-2,500");
  EXPECT_EQ(MenuManager::FormatCurrency(999), "999");
}

TEST_F(MenuManagerTest, WhatTheSceneGivesAwayIsOwnedAndTheRestWaitsToBeBought) {
  OpenMenu();
  EXPECT_EQ(prefs().GetInt("City BusUnlocked"), 1);
  EXPECT_EQ(prefs().GetInt("SpeedwayUnlocked"), 1);
  // HasKey tells an item that was not given away from one stored as 0, which GetInt alone would
  // not.
  EXPECT_FALSE(prefs().HasKey("School BusUnlocked"));
  // A reward that named an item unlocks it the next time the menu opens.
  prefs().SetInt("School BusUnlocked", 1);
  OpenMenu();
  EXPECT_TRUE(Menu().menuVehicles[1].unlocked);
  // The next vehicle is still locked, so the key opened the one item it names and not the whole
  // list.
  EXPECT_FALSE(Menu().menuVehicles[2].unlocked);
}

// A purchase on the vehicle or the track page: the prompt says whether the currency covers
// the price, and only an accepted prompt that it covers takes it.
struct PurchaseCase {
  const char* page;     // "vehicle" or "track"
  // Zero is exactly the price and a negative number leaves change: -500 at a price of 3000 means
  // 3500 in hand.
  int shortBy;          // currency = price - shortBy
  // A case that is short has to accept, since its prompt has no CANCEL to press.
  bool accept;          // press the prompt's OK (else CANCEL, when shown)
  // The expected outcome; in the table it is true just where accept is true and shortBy is not
  // above zero.
  bool bought;
};

class PurchaseTest : public MenuManagerTest, public ::testing::WithParamInterface<PurchaseCase> {};

TEST_P(PurchaseTest, ThePriceIsTakenOnlyOnAnAcceptedPromptThatTheCurrencyCovers) {
  const PurchaseCase c = GetParam();
  const bool vehicle = std::string(c.page) == "vehicle";
  // The menu is opened twice: first to read the price from the scene, then with a currency worked
  // out from that price, so the cases hold when prices change.
  OpenMenu();
  const int price = vehicle ? Menu().menuVehicles[1].price : Menu().menuTracks[1].price;
  ASSERT_GT(price, 0);
  const int currency = price - c.shortBy;
  prefs().SetInt("Currency", currency);
  OpenMenu();
  Tap(In(vehicle ? "Main Page/Vehicles Button" : "Main Page/Tracks Button"));
  // One step from the first item, which the scene gives away, to the second: the School Bus or
  // Harbour.
  Tap(In("Next Arrow"));
  const std::string page = vehicle ? "Vehicle Page" : "Track Page";
  const std::string itemKey = vehicle ? "School BusUnlocked" : "HarbourUnlocked";
  EXPECT_TRUE(Shown(In("Lock")));
  EXPECT_EQ(TextOf(In("Item Price")), MenuManager::FormatCurrency(price) + " Cr");
  Tap(In(page + "/Buy Button"));
  ASSERT_TRUE(Shown(In("Prompt")));
  const bool enough = c.shortBy <= 0;
  EXPECT_EQ(PromptTitle(), enough ? "CONFIRM ACTION" : "NOT ENOUGH CURRENCY");
  EXPECT_EQ(PromptText(), enough ? (vehicle ? "Do you really want to purchase this vehicle?"
                                            : "Do you really want to purchase this track?")
                                 : (vehicle ? "You do not have enough currency to buy this vehicle"
                                            : "You do not have enough currency to buy this track"));
  EXPECT_EQ(Shown(In("Prompt/Panel/Cancel Button")), enough);
  // Nothing is charged while the prompt waits.
  EXPECT_EQ(prefs().GetInt("Currency"), currency);
  Tap(In(c.accept ? "Prompt/Panel/Accept Button" : "Prompt/Panel/Cancel Button"));
  EXPECT_FALSE(Shown(In("Prompt")));
  // Checked together with the item's key and the lock, so that neither a charge without the item
  // nor an item without the charge can pass.
  EXPECT_EQ(prefs().GetInt("Currency"), c.bought ? currency - price : currency);
  EXPECT_EQ(prefs().GetInt(itemKey), c.bought ? 1 : 0);
  EXPECT_EQ(Shown(In("Lock")), !c.bought);
  EXPECT_EQ(Shown(In(vehicle ? "Vehicle Page/Select Button" : "Track Page/Race Button")), c.bought);
}

// One below the price and exactly the price are the two sides of the limit, and both pages are
// tried on each.
INSTANTIATE_TEST_SUITE_P(Pages, PurchaseTest,
                         ::testing::Values(PurchaseCase{"vehicle", 1, true, false},
                                           PurchaseCase{"vehicle", 0, true, true},     // exactly the price
                                           PurchaseCase{"vehicle", -500, false, false},  // cancelled
                                           PurchaseCase{"vehicle", -500, true, true},
                                           PurchaseCase{"track", 1, true, false},
                                           PurchaseCase{"track", 0, true, true},
                                           PurchaseCase{"track", -1, false, false}),
                         [](const auto& info) {
                           const PurchaseCase& c = info.param;
                           // Test names must be unique within the suite, as in
                           // vehicleExactAccepted. A second vehicle row with money to spare and
                           // the same answer would clash, whatever its amount.
                           return std::string(c.page) + (c.shortBy > 0 ? "Short" : c.shortBy == 0 ? "Exact" : "Plenty") +
                                  (c.accept ? "Accepted" : "Cancelled");
                         });

TEST_F(MenuManagerTest, PaintIsBoughtThroughTheCartAndAnOwnedColourIsAppliedFree) {
  prefs().SetInt("Currency", 10000);
  OpenMenu();
  Tap(In("Main Page/Vehicles Button"));
  Tap(In("Vehicle Page/Paint Button"));
  const int colourPrice = Menu().bodyColors[2].price;
  const int rimPrice = Menu().rims[1].price;
  ASSERT_GT(colourPrice + rimPrice, 0);
  // Guards the rest of the test: if the scene's prices rose above 10000, the purchase would end in
  // the other prompt.
  ASSERT_LE(colourPrice + rimPrice, 10000);
  EXPECT_TRUE(Shown(In("Cart")));
  EXPECT_FALSE(Shown(In("Paint Page/Apply Button")));
  // With nothing picked there is nothing to pay for or put on, so neither button shows. After that
  // the cart's total decides: BUY above zero, APPLY for an owned colour at zero.
  EXPECT_FALSE(Shown(In("Paint Page/Buy Button")));

  Tap(In("Paint Page/Colours/Colour 2"));
  Tap(In("Paint Page/Colours/Rim 1"));
  // A colour and a rim can be in the cart together, and one prompt pays for both.
  EXPECT_EQ(Menu().incartCr, colourPrice + rimPrice);
  EXPECT_EQ(TextOf(In("Item Price")), MenuManager::FormatCurrency(colourPrice + rimPrice) + " Cr");
  EXPECT_TRUE(Shown(In("Paint Page/Buy Button")));
  EXPECT_FALSE(Shown(In("Paint Page/Apply Button")));
  Tap(In("Paint Page/Buy Button"));
  EXPECT_EQ(PromptText(), "Do you really want to make this purchase?");
  EXPECT_EQ(prefs().GetInt("Currency"), 10000);
  Tap(In("Prompt/Panel/Accept Button"));
  EXPECT_EQ(prefs().GetInt("Currency"), 10000 - colourPrice - rimPrice);
  // Ownership is stored per bus: the key is made of the kind, the item's number and the bus's
  // name. The Current keys hold the number that is worn, so owning and wearing are stored apart.
  EXPECT_EQ(prefs().GetInt("BodyColor2City Bus"), 1);
  EXPECT_EQ(prefs().GetInt("VehicleRim1City Bus"), 1);
  EXPECT_EQ(prefs().GetInt("CurrentBodyColorCity Bus"), 2);
  EXPECT_EQ(prefs().GetInt("CurrentRimCity Bus"), 1);
  EXPECT_EQ(Menu().state, State::VehicleSelect);

  // Back in the shop the colour is owned: no price, and APPLY puts another owned one on free.
  Tap(In("Vehicle Page/Paint Button"));
  EXPECT_EQ(TextOf(In("Paint Page/Colours/Colour 2/Price Strip/Price")), "Owned");
  // Measured against the price of colour 2, so this line needs colours 2 and 3 to cost the same in
  // the scene.
  EXPECT_EQ(TextOf(In("Paint Page/Colours/Colour 3/Price Strip/Price")), MenuManager::FormatCurrency(colourPrice));
  // Colour 0 was not bought in this test and still counts as owned, so it adds nothing to the
  // cart.
  Tap(In("Paint Page/Colours/Colour 0"));
  EXPECT_EQ(Menu().incartCr, 0);
  EXPECT_TRUE(Shown(In("Paint Page/Apply Button")));
  Tap(In("Paint Page/Apply Button"));
  EXPECT_EQ(prefs().GetInt("CurrentBodyColorCity Bus"), 0);
  EXPECT_EQ(prefs().GetInt("Currency"), 10000 - colourPrice - rimPrice);
}

TEST_F(MenuManagerTest, ACartThatIsNotBoughtCostsNothingAndLeavesTheLookAsItWas) {
  prefs().SetInt("Currency", 1000);
  OpenMenu();
  Tap(In("Main Page/Vehicles Button"));
  Tap(In("Vehicle Page/Paint Button"));
  Tap(In("Paint Page/Colours/Colour 1"));
  // The colour must cost more than the 1000 in hand, or the prompt would offer the purchase.
  ASSERT_GT(Menu().incartCr, 1000);
  Tap(In("Paint Page/Buy Button"));
  EXPECT_EQ(PromptTitle(), "NOT ENOUGH CURRENCY");
  EXPECT_EQ(PromptText(), "You do not have enough currency to make this purchase");
  // On this prompt the OK button is just a way to close it: no currency is taken and no key is
  // written.
  Tap(In("Prompt/Panel/Accept Button"));
  EXPECT_EQ(prefs().GetInt("Currency"), 1000);
  EXPECT_FALSE(prefs().HasKey("CurrentBodyColorCity Bus"));
  EXPECT_FALSE(prefs().HasKey("BodyColor1City Bus"));
  // -1 stands for no choice, since 0 is already a valid colour.
  EXPECT_EQ(Menu().selectedColorID, -1);

  // Nothing left in the cart to pay for once the prompt is closed.
  EXPECT_EQ(Menu().incartCr, 0);
  EXPECT_FALSE(Shown(In("Paint Page/Buy Button")));
  // Now the colour can be paid for, so an emptied cart is the work of CANCEL and not of missing
  // currency.
  prefs().SetInt("Currency", 100000);
  OpenMenu();
  Tap(In("Main Page/Vehicles Button"));
  Tap(In("Vehicle Page/Paint Button"));
  Tap(In("Paint Page/Colours/Colour 1"));
  Tap(In("Paint Page/Buy Button"));
  Tap(In("Prompt/Panel/Cancel Button"));
  EXPECT_EQ(Menu().incartCr, 0);
  EXPECT_FALSE(Shown(In("Paint Page/Buy Button")));
  EXPECT_EQ(prefs().GetInt("Currency"), 100000);

  Tap(In("Paint Page/Colours/Rim 2"));
  // Revert empties the cart but stays in the shop, whereas the back key pressed next leaves for
  // the vehicle page.
  Tap(In("Paint Page/Revert Button"));
  EXPECT_EQ(Menu().incartCr, 0);
  EXPECT_EQ(Menu().selectedRimID, -1);
  EXPECT_EQ(Menu().state, State::Customize);
  PressBack();
  EXPECT_EQ(Menu().state, State::VehicleSelect);
  EXPECT_FALSE(prefs().HasKey("CurrentRimCity Bus"));
}

TEST_F(MenuManagerTest, ALockedTrackOrVehicleIsNotRaced) {
  OpenMenu();
  // Taken before the taps, so the comparison further down also shows that browsing the tracks
  // writes nothing.
  const auto before = Store();
  Tap(In("Main Page/Tracks Button"));
  Tap(In("Next Arrow"));
  ASSERT_FALSE(Menu().menuTracks[1].unlocked);
  EXPECT_FALSE(Shown(In("Track Page/Race Button")));
  // Called directly because the button is hidden: the refusal has to come from Play itself and not
  // just from the page.
  Menu().Play();
  RunFrames(5);
  EXPECT_EQ(Menu().state, State::TrackSelect);
  EXPECT_EQ(Store(), before);

  // A stored choice of a vehicle that is not owned (say, an edited store) does not race either.
  prefs().SetInt("SelectedVehicle", 3);
  OpenMenu();
  Tap(In("Main Page/Tracks Button"));
  // The track is open this time, which leaves the bus as the one reason for Play to refuse.
  ASSERT_TRUE(Menu().menuTracks[0].unlocked);
  Menu().Play();
  RunFrames(5);
  EXPECT_EQ(Menu().state, State::TrackSelect);
  // Play writes this key when a race does start, so its absence shows that nothing was handed
  // over.
  EXPECT_FALSE(prefs().HasKey("PlayerVehicle"));
  // Nor can a locked one be chosen.
  Tap(In("Track Page/Back Button"));
  Tap(In("Main Page/Vehicles Button"));
  Tap(In("Next Arrow"));
  EXPECT_FALSE(Shown(In("Vehicle Page/Select Button")));
  Menu().ChooseVehicle();
  EXPECT_EQ(prefs().GetInt("SelectedVehicle"), 3);
}

TEST_F(MenuManagerTest, PlayHandsTheRaceItsSettingsAndTheTrackLoadsBehindItsBar) {
  prefs().SetInt("Currency", 100000);
  // The two adjacent literals join into the single key MinibusUnlocked.
  prefs().SetInt("Minibus" "Unlocked", 1);
  OpenMenu();
  Tap(In("Main Page/Vehicles Button"));
  Tap(In("Next Arrow"));
  Tap(In("Next Arrow"));
  ASSERT_EQ(Menu().menuVehicles[Menu().vehicleIndex].name, "Minibus");
  Tap(In("Vehicle Page/Select Button"));
  EXPECT_EQ(prefs().GetInt("SelectedVehicle"), 2);
  Tap(In("Main Page/Tracks Button"));
  for (int k = 0; k < 3; ++k) Tap(In("Track Page/Race Settings/Race Type/Plus"));  // Speed Trap
  Tap(In("Track Page/Race Settings/Laps/Minus"));         // 2 laps
  Tap(In("Track Page/Race Settings/Opponents/Plus"));     // 4 opponents
  Tap(In("Track Page/Race Settings/Difficulty/Plus"));    // Medium
  EXPECT_EQ(TextOf(In("Track Page/Race Settings/Race Type/Box/Value")), "Speed Trap");
  EXPECT_EQ(TextOf(In("Track Page/Race Settings/Difficulty/Box/Value")), "Medium");
  // Settings changed on the page wait for the race button.
  EXPECT_FALSE(prefs().HasKey("Laps"));

  // Taken after the bus was chosen, so SelectedVehicle is in both copies and does not count as
  // written by the race button.
  auto before = Store();
  Tap(In("Track Page/Race Button"));
  EXPECT_TRUE(Shown(In("Loading Page")));
  auto after = Store();
  std::map<std::string, std::string> written;
  for (const auto& [key, value] : after) {
    // A key that is new reads as empty in the earlier copy and is picked up too. One rewritten
    // with the same value would not be noticed.
    if (before[key] != value) written[key] = value;
  }
  const std::map<std::string, std::string> expected{{"PlayerVehicle", "Minibus"}, {"RaceType", "SpeedTrap"},
                                                    {"AiDifficulty", "Medium"}, {"Opponents", "4"}, {"Laps", "2"}};
  EXPECT_EQ(written, expected);

  // The menu keeps drawing while the track builds; its bar only moves forward.
  std::vector<float> fills;
  const engine::ui::Image* bar = At(In("Loading Page/Bar/Fill")).GetComponent<engine::ui::Image>();
  // The scene's name is checked before the bar is read, because the pointer belongs to the menu
  // scene and must not be used once the track has replaced it.
  for (int frame = 0; frame < 600 && scene().name() == "KitMenu"; ++frame) {
    fills.push_back(bar->fillAmount());
    RunFrames(1);
  }
  ASSERT_EQ(scene().name(), "Kit Speedway");
  // Each sample is one frame drawn by the menu during loading, so a load that blocked would leave
  // too few.
  ASSERT_GE(fills.size(), 4u) << "the track loaded in one go";
  EXPECT_TRUE(std::is_sorted(fills.begin(), fills.end()));
  EXPECT_GT(fills.back(), 0.8f);

  RunFrames(2);
  const RaceManager& race = *RaceManager::instance;
  EXPECT_EQ(race._raceType, RaceManager::RaceType::SpeedTrap);
  EXPECT_EQ(race.totalLaps, 2);
  // The racers include the player: four opponents and one.
  EXPECT_EQ(race.totalRacers, 5);
  // The store says Medium, while the enumerator and the log line are spelt Meduim. The race has to
  // map one to the other, so a change to either spelling must keep the stored word readable.
  EXPECT_EQ(race.aiDifficulty, OpponentControl::AiDifficulty::Meduim);
  const engine::SceneObject* player = scene().FindWithTag("Player");
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(player->name, "Minibus");
  EXPECT_TRUE(log.Contains("Loading AI Difficulty : Meduim"));
  EXPECT_TRUE(log.Contains("Loading Race Type : SpeedTrap"));
}

TEST_F(MenuManagerTest, PaintBoughtInTheShopIsWornOnTheMenuBusAndInTheRace) {
  prefs().SetInt("Currency", 20000);
  OpenMenu();
  // Kept across the taps below, which is fine while the menu scene stays loaded; the race's bus is
  // looked up afresh later on.
  const VehicleLook* shown = At("Turntable/Showcase/CityBus").GetComponent<VehicleLook>();
  ASSERT_NE(shown, nullptr);
  Tap(In("Main Page/Vehicles Button"));
  Tap(In("Vehicle Page/Paint Button"));
  // Trying one on shows it; leaving the shop without buying takes it off again.
  Tap(In("Paint Page/Colours/Colour 5"));
  EXPECT_EQ(shown->currentBodyColor(), 5);
  PressBack();
  EXPECT_EQ(shown->currentBodyColor(), 0);

  Tap(In("Vehicle Page/Paint Button"));
  Tap(In("Paint Page/Colours/Colour 2"));
  Tap(In("Paint Page/Colours/Rim 3"));
  Tap(In("Paint Page/Buy Button"));
  Tap(In("Prompt/Panel/Accept Button"));
  EXPECT_EQ(shown->currentBodyColor(), 2);
  EXPECT_EQ(shown->currentRim(), 3);
  // Copied by value while the menu's bus still exists, to be compared with the bus in the race
  // scene.
  const engine::Color paint = shown->BodyColorSwatch(2);

  PressBack();
  Tap(In("Main Page/Tracks Button"));
  Tap(In("Track Page/Race Button"));
  // The track loads over many frames, so the test waits for the scene's name to change; the two
  // frames after that let the race set up its player.
  ASSERT_TRUE(runner().RunUntil([&] { return scene().name() == "Kit Speedway"; }, 20));
  RunFrames(2);
  const engine::SceneObject* player = scene().FindWithTag("Player");
  ASSERT_NE(player, nullptr);
  const VehicleLook* racing = player->GetComponent<VehicleLook>();
  ASSERT_NE(racing, nullptr);
  EXPECT_EQ(racing->currentBodyColor(), 2);
  EXPECT_EQ(racing->currentRim(), 3);
  ASSERT_FALSE(racing->paintParts.empty());
  const engine::MeshRenderer* body = racing->paintParts.front().get();
  ASSERT_NE(body, nullptr);
  // Compares the material's colour itself, because the right number in VehicleLook does not prove
  // that the mesh was painted.
  EXPECT_EQ(body->materials.front()->color, paint) << "the body wears the colour bought";
}

// The race settings stop at their limits.
struct ClampCase {
  const char* stepper;  // "Race Type", "Laps", "Opponents" or "Difficulty"
  const char* button;   // "Plus" or "Minus"
  // Usually more than the way to the limit needs, so that the extra presses have to be ignored.
  int presses;
  const char* shown;
};

class ClampTest : public MenuManagerTest, public ::testing::WithParamInterface<ClampCase> {};

TEST_P(ClampTest, ARaceSettingStopsAtItsLimit) {
  const ClampCase c = GetParam();
  OpenMenu();
  Tap(In("Main Page/Tracks Button"));
  const std::string stepper = In(std::string("Track Page/Race Settings/") + c.stepper);
  for (int k = 0; k < c.presses; ++k) Tap(stepper + "/" + c.button);
  EXPECT_EQ(TextOf(stepper + "/Box/Value"), c.shown);
}

// Laps start at 3, as one press of Minus gives 2 in the test above, so five presses would reach -2
// without the stop at 1. Opponents also start at 3: five up would be 8 and stop at 5, six down
// would be -3 and stop at 0.
INSTANTIATE_TEST_SUITE_P(Limits, ClampTest,
                         ::testing::Values(ClampCase{"Laps", "Minus", 5, "1"}, ClampCase{"Opponents", "Plus", 5, "5"},
                                           ClampCase{"Opponents", "Minus", 6, "0"},
                                           ClampCase{"Race Type", "Plus", 9, "Drift"},
                                           ClampCase{"Race Type", "Minus", 2, "Circuit"},
                                           ClampCase{"Difficulty", "Plus", 5, "Hard"},
                                           ClampCase{"Difficulty", "Minus", 3, "Custom"}),
                         [](const auto& info) {
                           std::string name = std::string(info.param.stepper) + info.param.button;
                           // Test names may not contain spaces, so Race Type with Plus becomes
                           // RaceTypePlus.
                           name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
                           return name;
                         });

TEST_F(MenuManagerTest, TheStepperStartsFromTheTrackOnShow) {
  prefs().SetInt("Currency", 100000);
  prefs().SetInt("CanyonUnlocked", 1);
  OpenMenu();
  Tap(In("Main Page/Tracks Button"));
  // One step back from the first track wraps round to the last, Canyon.
  Tap(In("Previous Arrow"));
  ASSERT_EQ(Menu().menuTracks[Menu().trackIndex].name, "Canyon");
  EXPECT_EQ(TextOf(In("Track Page/Race Settings/Race Type/Box/Value")), "Drift");
  // Drift is the last type, so Plus has nowhere to go. Minus then gives the type just before it,
  // which shows that the stepper counts from Canyon's own type and not from the one shown for the
  // first track.
  Tap(In("Track Page/Race Settings/Race Type/Plus"));
  EXPECT_EQ(TextOf(In("Track Page/Race Settings/Race Type/Box/Value")), "Drift");
  Tap(In("Track Page/Race Settings/Race Type/Minus"));
  EXPECT_EQ(TextOf(In("Track Page/Race Settings/Race Type/Box/Value")), "Elimination");
}

TEST_F(MenuManagerTest, TheTrackPageShowsTheBestLapOfItsOwnScene) {
  // Two best times are stored under different scene names, and the page must pick the one of the
  // kit's scene.
  prefs().SetString("BestTimeKit Speedway", "01:12:34");
  prefs().SetString("BestTimeGamePlay 1", "00:59:00");
  OpenMenu();
  Tap(In("Main Page/Tracks Button"));
  EXPECT_EQ(TextOf(In("Track Page/Card/Best Time")), "01:12:34");
  EXPECT_EQ(TextOf(In("Track Page/Card/Track Name")), "Speedway");
  const std::string firstPicture = At(In("Track Page/Card/Picture")).GetComponent<engine::ui::Image>()->sprite;
  Tap(In("Next Arrow"));
  EXPECT_EQ(TextOf(In("Track Page/Card/Best Time")), "--:--:--");
  EXPECT_NE(At(In("Track Page/Card/Picture")).GetComponent<engine::ui::Image>()->sprite, firstPicture);
  // A track without a picture keeps the one before.
  Menu().menuTracks[2].image.clear();
  const std::string secondPicture = At(In("Track Page/Card/Picture")).GetComponent<engine::ui::Image>()->sprite;
  Tap(In("Next Arrow"));
  EXPECT_EQ(At(In("Track Page/Card/Picture")).GetComponent<engine::ui::Image>()->sprite, secondPicture);
}

TEST_F(MenuManagerTest, SettingsOnTheSettingsPageReturnsToThePageItWasOpenedFrom) {
  OpenMenu();
  Tap(In("Main Page/Tracks Button"));
  // Called directly to enter the settings from the track page, so that Done has a page other than
  // the main one to return to.
  Menu().Settings();
  EXPECT_EQ(Menu().state, State::Settings);
  EXPECT_EQ(TextOf(In("Menu State")), "SETTINGS");
  Tap(In("Settings Page/Panel/Done Button"));
  EXPECT_EQ(Menu().state, State::TrackSelect);
  PressBack();
  Tap(In("Main Page/Settings Button"));
  PressBack();
  EXPECT_EQ(Menu().state, State::Main);
  EXPECT_TRUE(Shown(In("Main Page")));
  EXPECT_FALSE(Shown(In("Settings Page")));
}

TEST_F(MenuManagerTest, TheBackKeyStepsBackAndOnTheMainPageQuits) {
  // Fixes the chosen bus, so the index to come back to after browsing is known.
  prefs().SetInt("SelectedVehicle", 0);
  OpenMenu();
  Tap(In("Main Page/Vehicles Button"));
  Tap(In("Next Arrow"));
  EXPECT_TRUE(Shown("Turntable/Showcase/SchoolBus"));
  PressBack();
  // Browsing is not choosing: the bus chosen before is back.
  EXPECT_EQ(Menu().state, State::Main);
  EXPECT_EQ(Menu().vehicleIndex, 0);
  EXPECT_TRUE(Shown("Turntable/Showcase/CityBus"));
  EXPECT_FALSE(Shown("Turntable/Showcase/SchoolBus"));
  // With the prompt open the back key closes it and stays on the page.
  Tap(In("Main Page/Vehicles Button"));
  Tap(In("Next Arrow"));
  Tap(In("Vehicle Page/Buy Button"));
  PressBack();
  EXPECT_FALSE(Shown(In("Prompt")));
  EXPECT_EQ(Menu().state, State::VehicleSelect);
  // This press goes from the vehicle page to the main page and must not quit; the next one, made
  // on the main page, does.
  PressBack();
  EXPECT_FALSE(engine().quitRequested());
  PressBack();
  EXPECT_TRUE(engine().quitRequested());
}

TEST_F(MenuManagerTest, ArrowsWrapRoundAndTheTurntableKeepsItsAngle) {
  OpenMenu();
  Tap(In("Main Page/Vehicles Button"));
  Tap(In("Previous Arrow"));
  EXPECT_EQ(Menu().vehicleIndex, static_cast<int>(Menu().menuVehicles.size()) - 1);
  RunSeconds(1);
  // A copy of the last bus's angle, taken after a second of turning so that it differs from where
  // the turntable began.
  const engine::Quat angle = At("Turntable/Showcase/Coach").transform().rotation();
  Tap(In("Next Arrow"));
  EXPECT_EQ(Menu().vehicleIndex, 0);
  const engine::Quat carried = At("Turntable/Showcase/CityBus").transform().rotation();
  // One frame of turning apart at most.
  EXPECT_GT(std::abs(glm::dot(angle, carried)), 0.9999f);
}

TEST_F(MenuManagerTest, StatsBarsEaseTowardsTheBusOnShow) {
  OpenMenu();
  Tap(In("Main Page/Vehicles Button"));
  const engine::ui::Image* speed = At(In("Stats/Speed Back/Bar")).GetComponent<engine::ui::Image>();
  const float target = Menu().menuVehicles[0].speed;
  // Read right after the page opens, while the bar is still on its way; a bar that jumped to its
  // value would fail the next line.
  const float early = speed->fillAmount();
  EXPECT_LT(early, target);
  RunSeconds(3);
  EXPECT_NEAR(speed->fillAmount(), target, 0.01f);
  Tap(In("Next Arrow"));
  RunSeconds(3);
  EXPECT_NEAR(speed->fillAmount(), Menu().menuVehicles[1].speed, 0.01f);
}

TEST_F(MenuManagerTest, TheSettingsControlsStoreTheirKeysAndShowThemNextTime) {
  OpenMenu();
  Tap(In("Main Page/Settings Button"));
  const std::string panel = In("Settings Page/Panel/");
  // No frame is run between setting the slider and reading the store, so the handler has to write
  // the key and change the volume at once.
  At(panel + "Volume Slider").GetComponent<engine::ui::Slider>()->SetValue(0.3f);
  EXPECT_FLOAT_EQ(prefs().GetFloat("MasterVolume"), 0.3f);
  EXPECT_FLOAT_EQ(engine::Audio::MasterVolume(), 0.3f);
  auto* name = At(panel + "Name Field").GetComponent<engine::ui::InputField>();
  name->SetText("Bea");
  // The name is read from the store once the edit has been ended, as it is when a player finishes
  // typing.
  name->EndEdit();
  EXPECT_EQ(prefs().GetString("PlayerName"), "Bea");
  At(panel + "Graphics").GetComponent<engine::ui::Dropdown>()->SetValue(0);
  EXPECT_EQ(prefs().GetInt("GraphicLevel"), 0);
  EXPECT_FALSE(engine::Graphics::quality().shadows) << "the low level takes the sun's shadows away at once";
  Flip(panel + "Tilt Toggle");
  EXPECT_EQ(prefs().GetString("MobileControlType"), "Tilt");
  // The two toggles act as one choice: turning either on turns the other off, and the stored word
  // follows the one that is on.
  EXPECT_FALSE(At(panel + "Touch Toggle").GetComponent<engine::ui::Toggle>()->isOn());
  Flip(panel + "Touch Toggle");
  EXPECT_EQ(prefs().GetString("MobileControlType"), "Touch");
  EXPECT_FALSE(At(panel + "Tilt Toggle").GetComponent<engine::ui::Toggle>()->isOn());
  // Tapping the one that is on keeps it on.
  Flip(panel + "Touch Toggle");
  EXPECT_TRUE(At(panel + "Touch Toggle").GetComponent<engine::ui::Toggle>()->isOn());
  Flip(panel + "Auto Toggle");
  EXPECT_EQ(prefs().GetString("AutoAcceleration"), "True");
  Flip(panel + "Auto Toggle");
  EXPECT_EQ(prefs().GetString("AutoAcceleration"), "False");
  // The third tap leaves it on, so the reopened menu has a True to show.
  Flip(panel + "Auto Toggle");

  // Reopening builds the page from the store, so each control is looked up again by its path and
  // not through the earlier pointers.
  OpenMenu();
  EXPECT_FLOAT_EQ(At(panel + "Volume Slider").GetComponent<engine::ui::Slider>()->value(), 0.3f);
  EXPECT_EQ(At(panel + "Name Field").GetComponent<engine::ui::InputField>()->text(), "Bea");
  EXPECT_EQ(At(panel + "Graphics").GetComponent<engine::ui::Dropdown>()->value(), 0);
  EXPECT_TRUE(At(panel + "Touch Toggle").GetComponent<engine::ui::Toggle>()->isOn());
  EXPECT_FALSE(At(panel + "Tilt Toggle").GetComponent<engine::ui::Toggle>()->isOn());
  EXPECT_TRUE(At(panel + "Auto Toggle").GetComponent<engine::ui::Toggle>()->isOn());
}

TEST_F(MenuManagerTest, AFingerOnTheBusTurnsItAndLettingGoSetsTheSpin) {
  OpenMenu();
  Tap(In("Main Page/Vehicles Button"));
  engine::SceneObject& bus = At("Turntable/Showcase/CityBus");
  const engine::Camera* camera = engine::Camera::main();
  ASSERT_NE(camera, nullptr);
  // Aims 1.5 units above the bus's origin and converts that to screen pixels, which puts the
  // finger on the bus wherever the camera stands.
  const engine::Vec3 onBus = camera->WorldToScreenPoint(bus.transform().position() + engine::Vec3{0, 1.5f, 0});
  engine::ScriptedInput::BeginTouch(7, {onBus.x, onBus.y});
  RunFrames(1);
  EXPECT_TRUE(Menu().raycastTarget);
  // The turntable's own turning stops while the finger is down, so the angle measured next comes
  // from the drag alone.
  EXPECT_FALSE(Menu().autoRotateVehicles);
  const float before = bus.transform().eulerAngles().y;
  engine::ScriptedInput::MoveTouch(7, {onBus.x - 30, onBus.y});
  RunFrames(1);
  float turned = bus.transform().eulerAngles().y - before;
  // Euler angles jump between 360 and 0: from 350 to 20 the difference is -330, and adding 360
  // gives the real 30.
  if (turned < -180) turned += 360;
  if (turned > 180) turned -= 360;
  // Thirty pixels to the left turn the bus by +30 degrees, so a pixel is worth one degree and the
  // sign is reversed.
  EXPECT_NEAR(turned, 30, 0.5f);
  // Let go on the right half of the screen: the bus spins on the other way.
  engine::ScriptedInput::MoveTouch(7, {1000, onBus.y});
  // This frame lets the menu see the finger at its new place before it is lifted, since the side
  // of the screen decides the spin.
  RunFrames(1);
  engine::ScriptedInput::EndTouch(7);
  RunFrames(1);
  EXPECT_FALSE(Menu().raycastTarget);
  EXPECT_TRUE(Menu().autoRotateVehicles);
  EXPECT_FLOAT_EQ(Menu().rotateDir, -1);
}

}  // namespace
