// `omnibus race`: a whole race in the race scene without a window, every racer (the player's
// bus too) driven by the AI, as fast as the machine allows.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/Commands.h"
#include "app/GameSession.h"
#include "app/Options.h"
#include "engine/core/Engine.h"
#include "engine/core/EventLog.h"
#include "engine/core/HeadlessRunner.h"
#include "engine/core/LevelDataError.h"
#include "engine/core/Time.h"
#include "engine/prefs/Prefs.h"
#include "race/RaceManager.h"
#include "race/Statistics.h"
#include "vehicles/DriftPointController.h"

namespace app {
namespace {

using RaceType = RaceManager::RaceType;

constexpr const char* kUsage =
    "usage: omnibus race [--type Circuit|LapKnockout|TimeTrial|SpeedTrap|Checkpoints|Elimination|Drift]\n"
    "                    [--laps N] [--opponents N] [--difficulty Easy|Medium|Hard] [--vehicle NAME]\n"
    "                    [--seed N] [--events FILE] [--json FILE] [--prefs PATH] [--assets DIR]";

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
    "  --prefs PATH      race in this preferences store (default: a store of this run only)\n"
    "  --assets DIR      the assets folder\n"
    "\n"
    "Exit codes: 0 the race ended, 1 it could not run or did not end within 30 minutes of race\n"
    "time, 2 bad usage.\n";

constexpr double kFrameTime = 0.02;          // one physics step a frame: the fastest exact run
constexpr double kRaceTimeCap = 30 * 60;
constexpr double kStandingsEvery = 10;
const char* const kSceneName = "GamePlay 1";

const std::map<std::string, RaceType> kTypes = {
    {"Circuit", RaceType::Circuit},     {"LapKnockout", RaceType::LapKnockout}, {"TimeTrial", RaceType::TimeTrial},
    {"SpeedTrap", RaceType::SpeedTrap}, {"Checkpoints", RaceType::Checkpoints}, {"Elimination", RaceType::Elimination},
    {"Drift", RaceType::Drift}};

int Usage(const std::string& problem) {
  std::fprintf(stderr, "omnibus race: %s\n%s\n", problem.c_str(), kUsage);
  return 2;
}

struct Racer {
  Statistics* stats;
  bool player;
};

std::vector<Racer> Racers(engine::Scene& scene) {
  std::vector<Racer> racers;
  for (Statistics* stats : scene.FindComponents<Statistics>()) racers.push_back({stats, stats->object().CompareTag("Player")});
  std::stable_sort(racers.begin(), racers.end(), [](const Racer& a, const Racer& b) {
    const int ra = a.stats->rank > 0 ? a.stats->rank : 1 << 20;
    const int rb = b.stats->rank > 0 ? b.stats->rank : 1 << 20;
    return ra < rb;
  });
  return racers;
}

float DriftPoints(const Statistics& stats) {
  const auto* drift = stats.object().GetComponent<DriftPointController>();
  return drift ? drift->totalDriftPoints : 0.0f;
}

bool StillRacing(const Statistics& s) { return !s.finishedRace && !s.knockedOut; }

// Whether the race has ended by its rules, from what the racers' records say.
bool RaceOver(const std::vector<Racer>& racers, RaceType type, int timeTrialLaps) {
  if (type == RaceType::TimeTrial) {
    for (const Racer& r : racers) {
      if (r.player) return r.stats->lap > timeTrialLaps || !StillRacing(*r.stats);
    }
    return true;
  }
  const auto racing = std::count_if(racers.begin(), racers.end(), [](const Racer& r) { return StillRacing(*r.stats); });
  return type == RaceType::Elimination ? racing <= 1 : racing == 0;
}

std::string Standings(const std::vector<Racer>& racers, RaceType type) {
  std::string line;
  for (const Racer& r : racers) {
    if (!line.empty()) line += "  ";
    line += std::to_string(r.stats->rank) + ". " + r.stats->racerDetails.racerName;
    if (type == RaceType::Drift) {
      line += " (" + std::to_string(static_cast<int>(DriftPoints(*r.stats))) + " pts)";
    } else if (type == RaceType::SpeedTrap) {
      line += " (" + std::to_string(static_cast<int>(r.stats->speedRecord)) + ")";
    } else {
      line += " (lap " + std::to_string(r.stats->lap) + ")";
    }
    if (r.stats->finishedRace) line += " finished";
    if (r.stats->knockedOut) line += " out";
  }
  return line;
}

void PrintResults(const std::vector<Racer>& racers, RaceType type) {
  const char* measure = type == RaceType::Drift ? "Drift points" : type == RaceType::SpeedTrap ? "Trap speeds" : "Best lap";
  std::printf("\nResults\n%-4s %-22s %-16s %-12s %-10s\n", "Pos", "Name", "Vehicle", measure, "Total");
  for (const Racer& r : racers) {
    const Statistics& s = *r.stats;
    std::string figure;
    if (type == RaceType::Drift) figure = std::to_string(static_cast<int>(DriftPoints(s)));
    else if (type == RaceType::SpeedTrap) figure = std::to_string(static_cast<int>(s.speedRecord));
    else figure = s.bestLapCounter > 0 ? RaceManager::FormatTime(s.bestLapCounter) : "--:--:--";
    std::string total = s.knockedOut ? "out" : s.finishedRace ? RaceManager::FormatTime(s.totalTimeCounter) : "racing";
    const std::string name = s.racerDetails.racerName + (r.player ? " *" : "");
    std::printf("%-4d %-22s %-16s %-12s %-10s\n", s.rank, name.c_str(), s.racerDetails.vehicleName.c_str(),
                figure.c_str(), total.c_str());
  }
}

}  // namespace

int RaceCommand(const std::vector<std::string>& args) {
  Options options({"type", "laps", "opponents", "difficulty", "vehicle", "seed", "events", "json", "prefs", "assets"},
                  {"help"});
  if (auto problem = options.Parse(args)) return Usage(*problem);
  if (options.Has("help")) {
    std::printf("%s\n\n%s", kUsage, kHelp);
    return 0;
  }
  if (!options.positional().empty()) return Usage("unexpected word '" + options.positional().front() + "'");

  const std::string typeName = options.Value("type").value_or("Circuit");
  if (!kTypes.count(typeName)) return Usage("unknown race type '" + typeName + "'");
  const RaceType type = kTypes.at(typeName);
  const std::string difficulty = options.Value("difficulty").value_or("");
  if (!difficulty.empty() && difficulty != "Easy" && difficulty != "Medium" && difficulty != "Hard") {
    return Usage("--difficulty must be Easy, Medium or Hard, not '" + difficulty + "'");
  }
  std::optional<long long> laps, opponents, seed;
  if (auto p = options.ReadInteger("laps", 1, 1000, laps)) return Usage(*p);
  if (auto p = options.ReadInteger("opponents", 0, 100, opponents)) return Usage(*p);
  if (auto p = options.ReadInteger("seed", 0, 1LL << 62, seed)) return Usage(*p);
  const std::string vehicle = options.Value("vehicle").value_or("CityBus");

  GameSession::Settings settings;
  settings.assets = options.Value("assets").value_or(DefaultAssets().string());
  settings.prefsInMemory = true;
  if (auto prefs = options.Value("prefs")) settings.prefsFile = *prefs;
  if (seed) settings.seed = static_cast<uint64_t>(*seed);
  auto session = GameSession::Start(settings);
  if (!session) return 1;
  if (!session->engine().resources().TemplateExists("PlayerVehicles/" + vehicle)) {
    return Usage("no bus named '" + vehicle + "' in resources/PlayerVehicles");
  }

  // The race scene reads its settings from the store, as it does after the menus.
  engine::Prefs& prefs = *engine::Prefs::Current();
  prefs.SetString("RaceType", typeName);
  prefs.SetString("PlayerVehicle", vehicle);
  prefs.SetInt("Laps", static_cast<int>(laps.value_or(3)));
  prefs.SetInt("Opponents", static_cast<int>(opponents.value_or(5)));
  if (!difficulty.empty()) prefs.SetString("AiDifficulty", difficulty);
  // A store of this run alone has no profile yet; the player's racer still wants a name.
  if (!options.Value("prefs") && !prefs.HasKey("uname")) prefs.SetString("uname", "You");

  engine::EventLog events;  // kept in memory; written out at the end when asked
  engine::ScopedEventLog eventScope(events);
  std::printf("Seed: %llu\n", static_cast<unsigned long long>(session->seed()));
  const auto wallStart = std::chrono::steady_clock::now();
  try {
    session->engine().LoadScene(kSceneName);
  } catch (const engine::LevelDataError& e) {
    std::fprintf(stderr, "omnibus race: %s\n", e.what());
    return 1;
  }
  engine::HeadlessRunner runner(session->engine(), static_cast<float>(kFrameTime));
  runner.RunFrames(1);  // the grid is spawned before the first frame
  engine::Scene& scene = session->engine().scene();
  if (scene.FindComponents<Statistics>().empty()) {
    std::fprintf(stderr, "omnibus race: nobody is on the grid\n");
    return 1;
  }
  for (const Racer& r : Racers(scene)) {
    if (r.player) r.stats->AIMode();
  }

  size_t eventsSeen = 0;
  double raceStart = -1, nextStandings = kStandingsEvery;
  bool over = false, timedOut = false;
  while (!over) {
    runner.RunFrames(1);
    const auto& lines = events.Lines();
    for (; eventsSeen < lines.size(); ++eventsSeen) {
      const auto event = nlohmann::json::parse(lines[eventsSeen]);
      const std::string name = event.value("event", "");
      if (name == "countdown" && !event.value("text", "").empty()) std::printf("%s\n", event["text"].get<std::string>().c_str());
      if (name == "raceStart") raceStart = event.value("t", 0.0);
    }
    if (raceStart < 0) {
      if (engine::Time::time() > 60) break;  // never released
      continue;
    }
    const double raceTime = engine::Time::time() - raceStart;
    const auto racers = Racers(scene);
    if (raceTime >= nextStandings) {
      std::printf("[%5.0fs] %s\n", nextStandings, Standings(racers, type).c_str());
      nextStandings += kStandingsEvery;
    }
    over = RaceOver(racers, type, static_cast<int>(laps.value_or(3)));
    if (!over && raceTime > kRaceTimeCap) {
      timedOut = true;
      break;
    }
  }
  const double wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
  const auto racers = Racers(scene);
  PrintResults(racers, type);

  std::map<std::string, int> respawns;
  for (const auto& event : events.Events()) {
    if (event.value("event", "") == "respawn") ++respawns[event.value("racer", "")];
  }
  if (auto file = options.Value("events")) {
    std::ofstream out(*file);
    for (const std::string& line : events.Lines()) out << line << '\n';
    if (!out) std::fprintf(stderr, "omnibus race: cannot write the event log '%s'\n", file->c_str());
  }
  if (auto file = options.Value("json")) {
    nlohmann::json results = {{"raceType", typeName},
                              {"laps", laps.value_or(3)},
                              {"seed", session->seed()},
                              {"simulatedSeconds", engine::Time::time()},
                              {"wallSeconds", wallSeconds},
                              {"racers", nlohmann::json::array()}};
    for (const Racer& r : racers) {
      const Statistics& s = *r.stats;
      results["racers"].push_back({{"rank", s.rank},
                                   {"name", s.racerDetails.racerName},
                                   {"vehicle", s.racerDetails.vehicleName},
                                   {"player", r.player},
                                   {"finished", s.finishedRace},
                                   {"knockedOut", s.knockedOut},
                                   {"laps", s.lap},
                                   {"totalTime", s.totalTimeCounter},
                                   {"bestLap", s.bestLapCounter},
                                   {"respawns", respawns[s.racerDetails.racerName]},
                                   {"driftPoints", DriftPoints(s)},
                                   {"speedRecord", s.speedRecord}});
    }
    std::ofstream out(*file);
    out << results.dump(2) << '\n';
    if (!out) std::fprintf(stderr, "omnibus race: cannot write the results '%s'\n", file->c_str());
  }
  if (raceStart < 0) {
    std::fprintf(stderr, "omnibus race: the race never started\n");
    return 1;
  }
  if (timedOut) {
    std::string still;
    for (const Racer& r : racers) {
      if (StillRacing(*r.stats)) still += (still.empty() ? "" : ", ") + r.stats->racerDetails.racerName;
    }
    std::fprintf(stderr, "omnibus race: no end after 30 minutes of race time; still racing: %s\n", still.c_str());
    return 1;
  }
  return 0;
}

}  // namespace app
