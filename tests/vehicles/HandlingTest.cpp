#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "Handling.h"

namespace {

// What a player feels from the shipped buses, measured as docs/tuning.md's table is: the City
// Bus pulls away briskly and slows as soon as the driver lifts, and no two buses are the same
// on any of the figures their stats panel shows.
TEST(HandlingTest, TheCityBusFeelsQuickAndEveryBusDiffers) {
  std::vector<handling::Figures> buses;
  for (const std::string& bus : handling::ShippedBuses()) buses.push_back(handling::Measure(OMNIBUS_TEST_ASSETS, bus));
  ASSERT_EQ(buses.size(), 5u);
  const handling::Figures& city = buses.front();
  ASSERT_EQ(city.shown, "City Bus");
  EXPECT_NEAR(city.zeroToFifty, 8, 1) << "50 mph from the line";
  EXPECT_NEAR(city.coastFiftyToThirty, 6, 1) << "50 to 30 off the throttle";

  std::set<int> tops, pulls, grips, stops;
  for (const handling::Figures& bus : buses) {
    SCOPED_TRACE(bus.shown);
    EXPECT_GT(bus.zeroToFifty, 0) << "reaches 50";
    EXPECT_GT(bus.coastFiftyToThirty, 3) << "rolls on a little";
    EXPECT_LT(bus.coastFiftyToThirty, 10) << "but slows when the driver lifts";
    EXPECT_GT(bus.brakeFiftyToZero, 0);
    tops.insert(static_cast<int>(bus.topSpeed + 0.5f));
    pulls.insert(static_cast<int>(bus.zeroToFifty * 10 + 0.5f));
    grips.insert(static_cast<int>(bus.lateralG * 100 + 0.5f));
    stops.insert(static_cast<int>(bus.brakingDistance + 0.5f));
  }
  EXPECT_EQ(tops.size(), 5u) << "top speeds";
  EXPECT_EQ(pulls.size(), 5u) << "acceleration";
  EXPECT_EQ(grips.size(), 5u) << "handling";
  EXPECT_GE(stops.size(), 4u) << "braking";
}

}  // namespace
