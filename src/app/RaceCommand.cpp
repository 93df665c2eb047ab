// `omnibus race`: a whole race in the race scene without a window, every racer (the player's
// bus too) driven by the AI, as fast as the machine allows.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/Commands.h"
#include "app/GameSession.h"
#include "app/Options.h"
#include "app/RaceChoice.h"
#include "engine/core/LevelDataError.h"
#include "engine/audio/Audio.h"
#include "engine/render/Graphics.h"
#include "race/HeadlessRace.h"
#include "race/RaceManager.h"
#include "replay/RecordedRace.h"

namespace app {
namespace {

using RaceType = RaceManager::RaceType;

constexpr const char* kUsage =
    "usage: omnibus race [--type Circuit|LapKnockout|TimeTrial|SpeedTrap|Checkpoints|Elimination|Drift]\n"
    "                    [--laps N] [--opponents N] [--difficulty Easy|Medium|Hard] [--vehicle NAME]\n"
    "                    [--seed N] [--events FILE] [--json FILE] [--replay-out FILE] [--prefs PATH]\n"
    "                    [--assets DIR]";

constexpr const char* kHelp =
    "Runs one race in the race scene \"GamePlay 1\" without a window, every racer driven by the AI,\n"
    "and prints the countdown, the standings every 10 s of race time and the results.\n"
    "\n"
    "  --type T          the race type (default Circuit)\n"
    "  --laps N          laps to race, 1..1000 (default 3); a time trial runs this many laps\n"
    "  --opponents N     computer opponents, 0..100 (default 5; the grid decides how many fit)\n"
    "  --difficulty D    Easy, Medium or Hard (default: the scene's own)\n"
    "  --vehicle NAME    the player's bus, a template in resources/PlayerVehicles (default CityBus)\n"
    "  --seed N          seed of the random source (default: from the clock, printed)\n"
    "  --events FILE     write the race event log, one JSON object a line\n"
    "  --json FILE       write the results as JSON\n"
    "  --replay-out FILE write the race's recording (from the start to the player's finish or\n"
    "                    knock-out) as a replay file, for omnibus play --replay (not for a time\n"
    "                    trial, which is not recorded)\n"
    "  --prefs PATH      race in this preferences store (default: a store of this run only); a\n"
    "                    read-only one is raced in a copy that is not kept\n"
    "  --assets DIR      the assets folder\n"
    "\n"
    "Exit codes: 0 the race ended, 1 it could not run, did not end in time (30 minutes of race\n"
    "time, or 3 minutes a lap when the laps need longer) or a file could not be written, 2 bad\n"
    "usage.\n";

// Counted in seconds of race time, not of the wall clock.
constexpr double kStandingsEvery = 10;

// A race that has not ended by then is stuck: 30 minutes, or 3 minutes a lap (a slow bus laps
// the longest layout in about one).
constexpr double kShortestCap = 30 * 60;
constexpr double kCapPerLap = 3 * 60;

// Checks before the race that an output file can be written, so a bad path fails at once;
// the file is left as it was until the race has ended.
std::optional<std::string> CheckOutput(const Options& options, const char* name, const char* what) {
  // An output option that was not given is no problem, so the caller can check each of them
  // without asking first.
  auto file = options.Value(name);
  if (!file) return std::nullopt;
  if (file->empty()) return std::string("--") + name + " needs a file";
  // The error_code forms of exists and remove report through this variable instead of throwing;
  // the open below is the test that counts.
  std::error_code ignored;
  const bool existed = std::filesystem::exists(*file, ignored);
  // Append mode creates a missing file but does not cut an existing one. The temporary stream is
  // closed again as soon as the condition is evaluated, before the removal below.
  if (!std::ofstream(*file, std::ios::app)) return std::string("cannot write ") + what + " '" + *file + "'";
  // Takes away the empty file the test has just made. This needs existed from before the open,
  // because afterwards the file is there in either case.
  if (!existed) std::filesystem::remove(*file, ignored);
  return std::nullopt;
}

// Returns the exit code for bad usage, so callers can report and leave in one return statement.
int Usage(const std::string& problem) {
  std::fprintf(stderr, "omnibus race: %s\n%s\n", problem.c_str(), kUsage);
  return 2;
}

using Result = HeadlessRace::RacerResult;

// The one number that matters for the race type. Points and speeds are cut to whole numbers, so
// 412.9 shows as 412; the other types show the best lap, or dashes while bestLap is not above
// zero.
std::string Figure(const Result& r, RaceType type) {
  if (type == RaceType::Drift) return std::to_string(static_cast<int>(r.driftPoints));
  if (type == RaceType::SpeedTrap) return std::to_string(static_cast<int>(r.speedRecord));
  return r.bestLap > 0 ? RaceManager::FormatTime(r.bestLap) : "--:--:--";
}

// Joins the racers into one line in the order given, without sorting them. In a lap race, two
// racers could read "1. A (lap 3) finished  2. B (lap 2) out".
std::string Standings(const std::vector<Result>& racers, RaceType type) {
  std::string line;
  for (const Result& r : racers) {
    // The separator goes before each entry but the first, so the line has no trailing spaces.
    if (!line.empty()) line += "  ";
    line += std::to_string(r.rank) + ". " + r.name;
    if (type == RaceType::Drift) {
      line += " (" + Figure(r, type) + " pts)";
    } else if (type == RaceType::SpeedTrap) {
      line += " (" + Figure(r, type) + ")";
    } else {
      line += " (lap " + std::to_string(r.laps) + ")";
    }
    if (r.finished) line += " finished";
    if (r.knockedOut) line += " out";
  }
  return line;
}

void PrintResults(const std::vector<Result>& racers, RaceType type) {
  // Names the column that Figure fills, so the choice of types here has to match the one there.
  const char* measure = type == RaceType::Drift ? "Drift points" : type == RaceType::SpeedTrap ? "Trap speeds" : "Best lap";
  std::printf("\nResults\n%-4s %-22s %-16s %-12s %-10s\n", "Pos", "Name", "Vehicle", measure, "Total");
  for (const Result& r : racers) {
    // Being knocked out is tested first and so wins over finished. A total time is shown just for
    // a racer who finished; one still on the track when the race was stopped shows "racing".
    const std::string total = r.knockedOut ? "out" : r.finished ? RaceManager::FormatTime(r.totalTime) : "racing";
    // The star marks the player's row. The column widths below are minimums: a longer name is
    // printed whole and pushes the rest of its row to the right.
    const std::string name = r.name + (r.player ? " *" : "");
    std::printf("%-4d %-22s %-16s %-12s %-10s\n", r.rank, name.c_str(), r.vehicle.c_str(), Figure(r, type).c_str(),
                total.c_str());
  }
}

// Builds a recording from the scene as the race left it and saves it, so it has to run while the
// session is alive. The race's settings and seed go into the file with it. On failure it prints
// the reason and returns false, leaving the exit code to the caller.
bool WriteReplay(const std::string& path, engine::Scene& scene, const HeadlessRace::Settings& settings, uint64_t seed) {
  RecordedRace::Race race;
  race.raceType = HeadlessRace::NameOf(settings.type);
  race.laps = settings.laps;
  race.opponents = settings.opponents;
  race.difficulty = settings.difficulty;
  race.playerVehicle = settings.vehicle;
  race.seed = seed;
  std::string error;
  const std::optional<ReplayFile> file = RecordedRace::FromScene(scene, race, error);
  // Save is tried just when FromScene gave a file; both report through the same error text.
  if (!file || !file->Save(path, error)) {
    std::fprintf(stderr, "omnibus race: no replay written: %s\n", error.c_str());
    return false;
  }
  // Recorded minutes times racers, so that files of different races can be compared. For example,
  // 3600 frames of 1/60 s are one minute, which with 6 racers makes 6 racer-minutes; a file of
  // 1,200,000 bytes is then 200 kB for each.
  const double racerMinutes = static_cast<double>(file->frames()) * file->stepSeconds / 60.0 *
                              static_cast<double>(file->racers.size());
  const double bytes = static_cast<double>(std::filesystem::file_size(path));
  // A kB is 1000 bytes here. A recording without frames or racers has zero racer-minutes and
  // prints 0.0 instead of dividing by zero.
  std::printf("Replay: %s, %zu racers, %zu frames, %.0f kB (%.1f kB per racer-minute)\n", path.c_str(),
              file->racers.size(), file->frames(), bytes / 1000.0, racerMinutes > 0 ? bytes / 1000.0 / racerMinutes : 0.0);
  return true;
}

}  // namespace

// Settles the options, then starts a session, runs the race, and writes the files asked for. Bad
// usage gives 2 and is found before the session starts, except for an unknown bus, which needs the
// session's resources. Failures after that give 1.
int RaceCommand(const std::vector<std::string>& args) {
  Options options({"type", "laps", "opponents", "difficulty", "vehicle", "seed", "events", "json", "replay-out", "prefs",
                   "assets"},
                  {"help"});
  if (auto problem = options.Parse(args)) return Usage(*problem);
  if (options.Has("help")) {
    std::printf("%s\n\n%s", kUsage, kHelp);
    return 0;
  }
  // Checked after --help, so a help request is answered even with a stray word beside it.
  if (!options.positional().empty()) return Usage("unexpected word '" + options.positional().front() + "'");

  RaceChoice choice;
  if (auto p = RaceChoice::Read(options, choice)) return Usage(*p);
  std::optional<long long> seed;
  if (auto p = options.ReadInteger("seed", 0, 1LL << 62, seed)) return Usage(*p);
  HeadlessRace::Settings race;
  // What the command line leaves out keeps the value that Settings starts with.
  race.type = choice.type.value_or(race.type);
  race.laps = choice.laps.value_or(race.laps);
  race.opponents = choice.opponents.value_or(race.opponents);
  race.difficulty = choice.difficulty.value_or("");
  race.vehicle = choice.vehicle.value_or(race.vehicle);
  // Copies the settled bus back into the choice. CheckVehicle and LoadVehicle pass at once when no
  // vehicle is set, so without this the default bus would go unchecked.
  choice.vehicle = race.vehicle;
  // Knock-out races take a lap a racer out.
  const int laps = race.type == RaceType::LapKnockout ? std::max(race.opponents, 1) : race.laps;
  // Up to 10 laps the 30 minutes hold, as 10 * 180 s is just 1800 s; 11 laps give 1980 s, or 33
  // minutes. A LapKnockout with 20 opponents counts as 20 laps and gets 3600 s.
  race.raceTimeCap = std::max(kShortestCap, kCapPerLap * laps);

  // All three checks run while the list is built, before the loop looks at the first. The first
  // problem in this order is the one reported, and it exits with 1, not as bad usage.
  for (auto problem : {CheckOutput(options, "events", "the event log"), CheckOutput(options, "json", "the results"),
                       CheckOutput(options, "replay-out", "the replay")}) {
    if (problem) {
      std::fprintf(stderr, "omnibus race: %s\n", problem->c_str());
      return 1;
    }
  }

  // Nobody sees or hears this race: what is made only to be seen or heard is not made.
  struct NothingDrawn {
    // The switches are global, so they are set before the session starts.
    NothingDrawn() {
      engine::Graphics::SetDrawsNothing(true);
      engine::Audio::SetHearsNothing(true);
    }
    // Runs on every way out of the function, early returns included. The object is declared before
    // the session and so is destroyed after it, which keeps both switches on while the session
    // shuts down.
    ~NothingDrawn() {
      engine::Graphics::SetDrawsNothing(false);
      engine::Audio::SetHearsNothing(false);
    }
  } nothingDrawn;
  auto settings = GameSession::Settings::FromOptions(options, seed);
  // These two are set after FromOptions, because it returns a whole new Settings that would
  // replace them.
  settings.prefsInMemory = true;
  settings.readOnlyPrefsAsCopy = true;
  auto session = GameSession::Start(settings);
  if (!session) return 1;
  // Existence comes first: a misspelt name is bad usage and gives 2, while a bus that exists but
  // has broken data fails in LoadVehicle and gives 1.
  if (auto p = choice.CheckVehicle(session->engine().resources())) return Usage(*p);
  if (auto p = choice.LoadVehicle(session->engine().resources())) {
    std::fprintf(stderr, "omnibus race: %s\n", p->c_str());
    return 1;
  }
  // This only prints the notice; race.opponents stays 0 in the settings handed on.
  if (race.opponents == 0 && (race.type == RaceType::LapKnockout || race.type == RaceType::Elimination)) {
    std::printf("A %s race needs an opponent: racing one.\n", HeadlessRace::NameOf(race.type).c_str());
  }

  std::printf("Seed: %llu\n", static_cast<unsigned long long>(session->seed()));
  // The steady clock is not moved by changes to the system time, so the measured duration cannot
  // jump.
  const auto wallStart = std::chrono::steady_clock::now();
  HeadlessRace headless(session->engine(), race);
  // The first standings are due at 10 s of race time, not at the start.
  double nextStandings = kStandingsEvery;
  HeadlessRace::Outcome outcome;
  try {
    // Called by Run while the race goes on. It reads headless itself through the reference, so the
    // standings are those of the moment of the call.
    outcome = headless.Run([&](const std::vector<nlohmann::json>& events, double raceTime) {
      for (const auto& event : events) {
        // value() with a default passes over events that lack either key, so the lookup of "text"
        // below finds one that is there.
        if (event.value("event", "") == "countdown" && !event.value("text", "").empty()) {
          std::printf("%s\n", event["text"].get<std::string>().c_str());
        }
      }
      // Prints at most one line a call and labels it with the time it was due: a call at 10.02 s
      // prints 10s and sets the next to 20. Adding the interval to the due time, not to raceTime,
      // keeps the marks from drifting.
      if (raceTime >= nextStandings) {
        std::printf("[%5.0fs] %s\n", nextStandings, Standings(headless.Results(), race.type).c_str());
        nextStandings += kStandingsEvery;
      }
    });
  } catch (const engine::LevelDataError& e) {
    std::fprintf(stderr, "omnibus race: %s\n", e.what());
    return 1;
  }
  // Taken before anything is written, so the output files do not count as racing time.
  const double wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
  // Printed for every outcome, so a race that timed out still shows where each racer stood.
  PrintResults(headless.Results(), race.type);

  // Collects failures instead of returning, so one file that cannot be written does not cost the
  // others.
  bool written = true;
  if (auto file = options.Value("events")) {
    std::ofstream out(*file);
    for (const std::string& line : headless.events().Lines()) out << line << '\n';
    // Closing flushes the buffer, so a write error such as a full disk shows in the stream state
    // tested next.
    out.close();
    if (!out) {
      std::fprintf(stderr, "omnibus race: cannot write the event log '%s'\n", file->c_str());
      written = false;
    }
  }
  if (auto file = options.Value("json")) {
    std::ofstream out(*file);
    out << headless.ResultsJson(session->seed(), wallSeconds).dump(2) << '\n';
    out.close();
    if (!out) {
      std::fprintf(stderr, "omnibus race: cannot write the results '%s'\n", file->c_str());
      written = false;
    }
  }
  // A recording is written just for a race that ended, whereas the event log and the results are
  // written for the other outcomes too.
  if (auto file = options.Value("replay-out"); file && outcome == HeadlessRace::Outcome::Ended) {
    if (!WriteReplay(*file, session->engine().scene(), race, session->seed())) written = false;
  }
  // The written flag matters just for an ended race; the other outcomes give 1 whatever was
  // written.
  switch (outcome) {
    case HeadlessRace::Outcome::Ended:
      return written ? 0 : 1;
    case HeadlessRace::Outcome::NoRacers:
      std::fprintf(stderr, "omnibus race: nobody is on the grid\n");
      return 1;
    case HeadlessRace::Outcome::NeverStarted:
      std::fprintf(stderr, "omnibus race: the race never started\n");
      return 1;
    case HeadlessRace::Outcome::TimedOut: {
      std::string still;
      // Joins the names with commas, with none before the first.
      for (const std::string& name : headless.StillRacing()) still += (still.empty() ? "" : ", ") + name;
      std::fprintf(stderr, "omnibus race: no end after %.0f minutes of race time; still racing: %s\n",
                   race.raceTimeCap / 60, still.c_str());
      return 1;
    }
  }
  return 1;
}

}  // namespace app
