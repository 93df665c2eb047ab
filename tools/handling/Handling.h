#pragma once

#include <string>
#include <vector>

namespace handling {

// What a bus does on a flat, grippy road, measured the way a player feels it. Speeds are the
// bus's own display unit (miles per hour for every bus we ship); -1 where it never got there.
struct Figures {
  std::string bus;           // the template, "PlayerVehicles/CityBus"
  std::string shown;         // its name on the stats panel, "City Bus"
  float zeroToThirty = -1;   // s, full throttle from standstill
  float zeroToFifty = -1;    // s
  float topSpeed = 0;        // the fastest it gets on the flat in a minute
  float coastFiftyToThirty = -1;  // s, off the throttle from 50
  float brakeFiftyToZero = -1;    // s, full brake from 50
  float brakingDistance = -1;     // m, from 50
  float turnRadius = -1;     // m, full lock held at 30
  float lateralG = 0;        // the sideways pull of that turn, in g
};

// Runs the four drives of one bus template on a scene of its own in `engine`'s assets.
Figures Measure(const std::string& assets, const std::string& busTemplate);

// The buses the player can pick, in the order of the table.
std::vector<std::string> ShippedBuses();

// The figures as a Markdown table, one row per bus.
std::string Table(const std::vector<Figures>& rows);

}  // namespace handling
