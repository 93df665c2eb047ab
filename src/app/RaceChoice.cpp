/*
 * Carries the race options of a command line from parsing to use. Read fills the optional fields
 * and reports the first bad value, CheckVehicle and LoadVehicle test the chosen bus against the
 * resources, and Store writes the choices to the preferences. In each returned optional, empty
 * means success and a text is the problem to print. A field left empty means its option was not
 * given.
 */
#include "app/RaceChoice.h"

#include "app/Options.h"
#include "engine/core/LevelDataError.h"
#include "engine/core/Resources.h"
#include "engine/prefs/Prefs.h"
#include "race/HeadlessRace.h"

namespace app {

std::optional<std::string> RaceChoice::Read(const Options& options, RaceChoice& out) {
  if (auto name = options.Value("type")) {
    out.type = HeadlessRace::TypeNamed(*name);
    if (!out.type) return "unknown race type '" + *name + "'";
  }
  if (auto difficulty = options.Value("difficulty")) {
    if (*difficulty != "Easy" && *difficulty != "Medium" && *difficulty != "Hard") {
      return "--difficulty must be Easy, Medium or Hard, not '" + *difficulty + "'";
    }
    out.difficulty = *difficulty;
  }
  std::optional<long long> laps, opponents;
  if (auto p = options.ReadInteger("laps", 1, 1000, laps)) return p;
  if (auto p = options.ReadInteger("opponents", 0, 100, opponents)) return p;
  // The casts lose nothing, since the values were already held to at most 1000 and 100.
  if (laps) out.laps = static_cast<int>(*laps);
  if (opponents) out.opponents = static_cast<int>(*opponents);
  if (auto vehicle = options.Value("vehicle")) out.vehicle = *vehicle;
  return std::nullopt;
}

std::optional<std::string> RaceChoice::CheckVehicle(const engine::Resources& resources) const {
  if (!vehicle || resources.TemplateExists("PlayerVehicles/" + *vehicle)) return std::nullopt;
  return "no bus named '" + *vehicle + "' in resources/PlayerVehicles";
}

// Turns the LevelDataError of a broken template into a returned text, so callers need no try
// block.
std::optional<std::string> RaceChoice::LoadVehicle(engine::Resources& resources) const {
  if (!vehicle) return std::nullopt;
  try {
    resources.LoadTemplateChecked("PlayerVehicles/" + *vehicle);
  } catch (const engine::LevelDataError& e) {
    return e.what();
  }
  return std::nullopt;
}

void RaceChoice::Store(engine::Prefs& prefs) const {
  if (type) prefs.SetString("RaceType", HeadlessRace::NameOf(*type));
  if (vehicle) prefs.SetString("PlayerVehicle", *vehicle);
  if (laps) prefs.SetInt("Laps", *laps);
  if (opponents) prefs.SetInt("Opponents", *opponents);
  if (difficulty) prefs.SetString("AiDifficulty", *difficulty);
}

}  // namespace app
