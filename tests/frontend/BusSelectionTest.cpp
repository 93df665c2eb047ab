// The shipped bus screen: stepping through the buses, locked and owned buses, buying with
// coins, and the ways out.

#include <gtest/gtest.h>

#include "engine/input/ScriptedInput.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Time.h"
#include "engine/ui/Button.h"
#include "frontend/MenuSceneTest.h"
#include "frontend/PlayerSelection.h"

namespace {

// The purchase question and the not-enough notice are siblings of this panel under the canvas, not
// children, so the tests spell out their full paths.
constexpr const char* kPanel = "Bus Canvas/Selection Panel";

class BusSelectionTest : public menu_test::MenuSceneTest {
 protected:
  // The back flag is static and outlives the scene. Left set, it would make a later main menu open
  // on its second page.
  ~BusSelectionTest() override { PlayerSelection::back = false; }

  std::string Panel(const std::string& child) { return std::string(kPanel) + "/" + child; }
  bool BusShown(const std::string& name) { return Shown("Turntable/Showcase/" + name); }
  // Reads whether the arrow takes presses, not whether it is visible: at either end of the row the
  // arrow is dimmed but stays in place.
  bool ArrowOn(const std::string& name) { return At(Panel(name)).GetComponent<engine::ui::Button>()->interactable; }
  // The price can be hidden by switching off its text or by hiding its object, so both must be on
  // for it to count as shown.
  bool PriceShown() { return At(Panel("Price")).GetComponent<engine::ui::Text>()->enabled() && Shown(Panel("Price")); }
  void Right(int times = 1) {
    for (int k = 0; k < times; ++k) Tap(Panel("Right Arrow"));
  }
  // Looked up at each call, so the result belongs to the scene open at that moment; don't hold the
  // reference across another Open.
  PlayerSelection& Screen() { return *At("Bus Canvas").GetComponent<PlayerSelection>(); }
};

TEST_F(BusSelectionTest, EveryOpeningStartsAtTheFirstBusOwnedAndReady) {
  // Leftovers of an earlier visit. They must be stored before Open, because opening is what puts
  // both back to 0.
  prefs().SetInt("MyPlayers", 3);
  prefs().SetInt("PlayerPrice", 3);
  engine::Time::SetTimeScale(0);  // as a paused race leaves it
  Open("BusSelection");
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1);
  EXPECT_EQ(prefs().GetInt("MyPlayers"), 0);
  EXPECT_EQ(prefs().GetInt("PlayerPrice"), 0);
  EXPECT_TRUE(BusShown("CityBus"));
  EXPECT_FALSE(BusShown("SchoolBus"));
  EXPECT_TRUE(Shown(Panel("Stats 0")));
  EXPECT_TRUE(Shown(Panel("Next Button")));
  EXPECT_FALSE(Shown(Panel("Buy Button")));
  EXPECT_FALSE(Shown(Panel("Lock Badge")));
  EXPECT_FALSE(PriceShown());
  EXPECT_EQ(TextOf(Panel("Coins/Amount")), "$0");
  EXPECT_FALSE(ArrowOn("Left Arrow"));
  EXPECT_TRUE(ArrowOn("Right Arrow"));
  // Nobody moved the sound slider yet: the clicks still sound.
  EXPECT_FLOAT_EQ(At("Bus Audio/Click").GetComponent<engine::AudioSource>()->volume, 1);
}

TEST_F(BusSelectionTest, ALockedBusShowsItsPriceAndTheLastBusIsTheEnd) {
  Open("BusSelection");
  Right();
  EXPECT_TRUE(BusShown("SchoolBus"));
  EXPECT_FALSE(BusShown("CityBus"));
  EXPECT_TRUE(Shown(Panel("Stats 1")));
  EXPECT_FALSE(Shown(Panel("Stats 0")));
  EXPECT_TRUE(Shown(Panel("Lock Badge")));
  EXPECT_TRUE(Shown(Panel("Buy Button")));
  EXPECT_FALSE(Shown(Panel("Next Button")));
  EXPECT_TRUE(PriceShown());
  // The expected price comes from the screen's own table, so retuning the prices doesn't break the
  // test.
  EXPECT_EQ(TextOf(Panel("Price")), "$" + std::to_string(Screen().Players_Price[1]));
  EXPECT_TRUE(ArrowOn("Left Arrow"));
  // One step is already made, so three more reach index 4, the last bus.
  Right(3);
  EXPECT_TRUE(BusShown("Coach"));
  EXPECT_EQ(prefs().GetInt("MyPlayers"), 4);
  EXPECT_FALSE(ArrowOn("Right Arrow"));
  // Calling the handler directly skips the button's own check, so the handler itself must keep the
  // index at 4 instead of running on to 5.
  Screen().Right_Pressed();  // a press the dimmed arrow would not pass on
  RunFrames(1);
  EXPECT_EQ(prefs().GetInt("MyPlayers"), 4);
  EXPECT_EQ(prefs().GetInt("PlayerPrice"), 4);
  EXPECT_TRUE(BusShown("Coach"));
  for (int k = 0; k < 4; ++k) Tap(Panel("Left Arrow"));
  EXPECT_TRUE(BusShown("CityBus"));
  EXPECT_TRUE(Shown(Panel("Next Button")));
  EXPECT_FALSE(PriceShown());
}

TEST_F(BusSelectionTest, TooFewCoinsBuyNothingAndTheScreenSaysSo) {
  // Must stay below the price of the second bus, or the purchase question would open instead of
  // the notice.
  prefs().SetInt("Total_Currency", 100);
  Open("BusSelection");
  Right();
  Tap(Panel("Buy Button"));
  EXPECT_TRUE(Shown("Bus Canvas/Not Enough Money"));
  EXPECT_EQ(TextOf("Bus Canvas/Not Enough Money/Text"), "NOT ENOUGH COINS");
  EXPECT_FALSE(Shown("Bus Canvas/Are You Sure"));
  EXPECT_EQ(prefs().GetInt("Total_Currency"), 100);
  // Asks for the key rather than its value, because a refused purchase should not even store a
  // zero.
  EXPECT_FALSE(prefs().HasKey("car1"));
  RunSeconds(0.6);
  EXPECT_FALSE(Shown("Bus Canvas/Not Enough Money"));
}

TEST_F(BusSelectionTest, BuyingTakesThePriceAndMarksTheBusOwnedForGood) {
  Open("BusSelection");
  Right(3);
  const int price = Screen().Players_Price[3];
  // Stored after the screen has opened, so the purchase has to use the current total. The extra 40
  // tells "price taken" apart from "everything taken".
  prefs().SetInt("Total_Currency", price + 40);
  Tap(Panel("Buy Button"));
  ASSERT_TRUE(Shown("Bus Canvas/Are You Sure"));
  EXPECT_FALSE(Shown(kPanel));
  // The log line runs labels and numbers together: a price of 500 would give
  // "PlayerPriceonBuy500TotalCurrencyonBuy540".
  EXPECT_TRUE(log.Contains("PlayerPriceonBuy" + std::to_string(price) + "TotalCurrencyonBuy" +
                           std::to_string(price + 40)));
  EXPECT_EQ(TextOf("Bus Canvas/Are You Sure/Panel/Body"),
            "$" + std::to_string(price) + " of your $" + std::to_string(price + 40) + " coins.");
  Tap("Bus Canvas/Are You Sure/Panel/Yes Button");
  EXPECT_EQ(prefs().GetInt("Total_Currency"), 40);
  // Ownership is kept under "car" plus the bus index, here 3, while "Buyed" holds the index
  // itself.
  EXPECT_EQ(prefs().GetInt("car3"), 1);
  EXPECT_EQ(prefs().GetInt("Buyed"), 3);
  EXPECT_TRUE(log.Contains("Buyed value3"));
  EXPECT_TRUE(Shown(kPanel));
  EXPECT_TRUE(Shown(Panel("Next Button")));
  EXPECT_FALSE(Shown(Panel("Buy Button")));
  EXPECT_FALSE(PriceShown());
  EXPECT_EQ(TextOf(Panel("Coins/Amount")), "$40");

  // A fresh opening has just the store to go by, which proves that the ownership was saved and not
  // merely shown.
  Open("BusSelection");
  Right(3);
  EXPECT_TRUE(Shown(Panel("Next Button")));
  EXPECT_FALSE(Shown(Panel("Lock Badge")));
}

TEST_F(BusSelectionTest, ExactlyThePriceIsEnoughAndNoTakesNothing) {
  Open("BusSelection");
  Right();
  // The boundary case: with coins equal to the price the question must still open, so the
  // comparison has to accept equality.
  prefs().SetInt("Total_Currency", Screen().Players_Price[1]);
  Tap(Panel("Buy Button"));
  ASSERT_TRUE(Shown("Bus Canvas/Are You Sure"));
  Tap("Bus Canvas/Are You Sure/Panel/No Button");
  EXPECT_FALSE(Shown("Bus Canvas/Are You Sure"));
  EXPECT_TRUE(Shown(kPanel));
  EXPECT_EQ(prefs().GetInt("Total_Currency"), Screen().Players_Price[1]);
  EXPECT_FALSE(prefs().HasKey("car1"));
  EXPECT_TRUE(Shown(Panel("Buy Button")));
}

TEST_F(BusSelectionTest, NextHandsTheOwnedBusToTheRace) {
  // Marks index 2 as owned without a purchase, so that Next is offered there.
  prefs().SetInt("car2", 1);
  Open("BusSelection");
  Right(2);
  ASSERT_TRUE(Shown(Panel("Next Button")));
  Tap(Panel("Next Button"));
  // The race is given the name of the bus, not its index.
  EXPECT_EQ(prefs().GetString("PlayerVehicle"), "Minibus");
  EXPECT_EQ(scene().name(), "ModesLevelsSelection") << "on to the mode screen";
}

TEST_F(BusSelectionTest, TheBackKeyClosesTheQuestionFirstThenLeaves) {
  // Enough for the second bus, so that Buy raises the question that the first back press has to
  // close.
  prefs().SetInt("Total_Currency", 100000);
  Open("BusSelection");
  Right();
  Tap(Panel("Buy Button"));
  PressBack();
  EXPECT_FALSE(Shown("Bus Canvas/Are You Sure"));
  EXPECT_EQ(scene().name(), "BusSelection");
  PressBack();
  EXPECT_EQ(scene().name(), "MainMenu");
}

}  // namespace
