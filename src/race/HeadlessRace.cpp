/*
 * Runs a whole race without a player at the controls and collects its results. The constructor
 * stores the settings as preferences, which must happen before Run loads the scene. Run then steps
 * frames, keeps the player's vehicle under AI control, passes new events to the caller and stops
 * when the race ends, never starts or exceeds its time cap. The result methods read the live scene
 * and the event log that Run filled, so they belong after Run, while that scene is still loaded.
 */
#include "race/HeadlessRace.h"

#include <algorithm>
#include <map>

#include "engine/core/Engine.h"
#include "engine/core/HeadlessRunner.h"
#include "engine/core/Ref.h"
#include "engine/core/Time.h"
#include "engine/prefs/Prefs.h"
#include "input/PlayerControl.h"
#include "race/Statistics.h"
#include "vehicles/DriftPointController.h"

namespace {

using RaceType = RaceManager::RaceType;

// Used in both directions: to parse a requested type and to write the RaceType preference. Each
// text must therefore also appear in the data loader's table, or the race would keep its own type.
const std::pair<const char*, RaceType> kTypeNames[] = {
    {"Circuit", RaceType::Circuit},     {"LapKnockout", RaceType::LapKnockout}, {"TimeTrial", RaceType::TimeTrial},
    {"SpeedTrap", RaceType::SpeedTrap}, {"Checkpoints", RaceType::Checkpoints}, {"Elimination", RaceType::Elimination},
    {"Drift", RaceType::Drift}};

// A racer stops counting as racing once it has finished or been knocked out.
bool Racing(const Statistics& s) { return !s.finishedRace && !s.knockedOut; }

// The release comes at most a few seconds after the countdown starts; a scene that has not
// released its racers after this long never will.
constexpr double kLongestWaitForStart = 60;

}  // namespace

// Needs a current preferences store, since the pointer is used unchecked. An empty difficulty
// writes nothing, so a value stored earlier stays in force.
HeadlessRace::HeadlessRace(engine::Engine& engine, Settings settings) : engine_(engine), settings_(std::move(settings)) {
  engine::Prefs& prefs = *engine::Prefs::Current();
  prefs.SetString("RaceType", NameOf(settings_.type));
  prefs.SetString("PlayerVehicle", settings_.vehicle);
  prefs.SetInt("Laps", settings_.laps);
  prefs.SetInt("Opponents", settings_.opponents);
  if (!settings_.difficulty.empty()) prefs.SetString("AiDifficulty", settings_.difficulty);
}

// The match is exact: "TimeTrial" is found, while "Time Trial" or "timetrial" gives nullopt.
std::optional<RaceType> HeadlessRace::TypeNamed(const std::string& name) {
  for (const auto& [text, type] : kTypeNames) {
    if (name == text) return type;
  }
  return std::nullopt;
}

// A value outside the table falls back to "Circuit".
std::string HeadlessRace::NameOf(RaceType type) {
  for (const auto& [text, value] : kTypeNames) {
    if (value == type) return text;
  }
  return "Circuit";
}

HeadlessRace::Outcome HeadlessRace::Run(
    const std::function<void(const std::vector<nlohmann::json>&, double)>& onFrame) {
  // Opened before the scene loads so that events logged during loading and the first frame are
  // kept too.
  engine::ScopedEventLog scope(events_);
  engine_.LoadScene(settings_.scene);
  engine::HeadlessRunner runner(engine_, kFrameTime);
  runner.RunFrames(1);  // the grid is spawned before the first frame
  // The racers are the ones spawned before the first frame; looking them up once spares a
  // search of every component in the scene each frame.
  spawned_.clear();
  engine::Ref<Statistics> player;
  for (Statistics* racer : engine_.scene().FindComponents<Statistics>()) {
    spawned_.emplace_back(racer);
    if (racer->object().CompareTag("Player")) player = racer;
  }
  if (spawned_.empty()) return Outcome::NoRacers;
  // The race hands the player's bus back to the player at moments of its own (a time trial
  // does at the start line); here the AI keeps it.
  auto keepPlayerWithTheAi = [&] {
    // The control is looked up on every call, and the switch to AI is made only when player
    // control is found enabled.
    const PlayerControl* control = player ? player->GetComponent<PlayerControl>() : nullptr;
    if (control && control->enabled()) player->AIMode();
  };
  keepPlayerWithTheAi();

  // Counts the log lines already handed on, so each event is parsed and reported to the caller
  // once. Starting at 0 puts the events from loading into the first batch.
  size_t seen = 0;
  // A negative value means the race has not started; until then the callback receives -1 as its
  // race time.
  double raceStart = -1;
  const double loadedAt = engine::Time::timeAsDouble();
  for (;;) {
    runner.RunFrames(1);
    keepPlayerWithTheAi();
    std::vector<nlohmann::json> fresh;
    for (; seen < events_.Lines().size(); ++seen) fresh.push_back(nlohmann::json::parse(events_.Lines()[seen]));
    for (const auto& event : fresh) {
      if (event.value("event", "") == "raceStart") raceStart = event.value("t", 0.0);
    }
    const double raceTime = raceStart < 0 ? -1 : engine::Time::time() - raceStart;
    if (onFrame) onFrame(fresh, raceTime);
    // The end check and the time cap apply only after the raceStart event. Before it, only the
    // wait limit can stop the loop, so a long countdown does not use up race time.
    if (raceStart < 0) {
      if (engine::Time::timeAsDouble() - loadedAt > kLongestWaitForStart) return Outcome::NeverStarted;
      continue;
    }
    // Checked before the cap, so a race that ends in the very frame that passes the cap still
    // counts as ended.
    if (Over()) return Outcome::Ended;
    if (raceTime > settings_.raceTimeCap) return Outcome::TimedOut;
  }
}

// Sorts by rank with unranked racers last: a rank of 0 or less is treated as 1048576, so ranks 0,
// 2, 1 come out as 1, 2, 0. The stable sort keeps the scene's order among equals.
std::vector<Statistics*> HeadlessRace::Racers() const {
  std::vector<Statistics*> racers = engine_.scene().FindComponents<Statistics>();
  std::stable_sort(racers.begin(), racers.end(), [](const Statistics* a, const Statistics* b) {
    const int ra = a->rank > 0 ? a->rank : 1 << 20;
    const int rb = b->rank > 0 ? b->rank : 1 << 20;
    return ra < rb;
  });
  return racers;
}

// Works from the racers noted at the start and skips references that have since become empty.
bool HeadlessRace::Over() const {
  std::vector<const Statistics*> racers;
  for (const engine::Ref<Statistics>& racer : spawned_) {
    if (racer) racers.push_back(racer.get());
  }
  if (settings_.type == RaceType::TimeTrial) {
    // Laps never end a time trial: it is over when the player has driven the asked laps.
    for (const Statistics* s : racers) {
      // The lap counter shows the lap being driven, so with 3 laps asked the trial is over when it
      // reaches 4.
      if (s->object().CompareTag("Player")) return s->lap > settings_.laps || !Racing(*s);
    }
    return true;
  }
  // One racer still driving keeps the race open.
  if (std::any_of(racers.begin(), racers.end(), [](const Statistics* s) { return Racing(*s); })) return false;
  // A score ranking settles a moment after the last racer is done.
  const RaceManager* manager = RaceManager::instance.get();
  // With no manager or no object tagged Player, there is no final result to wait for.
  return !manager || manager->resultFinal || !engine_.scene().FindWithTag("Player");
}

// Other race types report the manager's count, which can differ from the one requested; a time
// trial reports the request, as that is what ends it.
int HeadlessRace::LapsRaced() const {
  const RaceManager* manager = RaceManager::instance.get();
  if (settings_.type == RaceType::TimeTrial || !manager) return settings_.laps;
  return manager->totalLaps;
}

// The wall time is measured by the caller; racers are listed in rank order, unranked ones last.
nlohmann::json HeadlessRace::ResultsJson(uint64_t seed, double wallSeconds) const {
  nlohmann::json results = {{"raceType", NameOf(settings_.type)},
                            {"laps", LapsRaced()},
                            {"seed", seed},
                            {"simulatedSeconds", simulatedSeconds()},
                            {"wallSeconds", wallSeconds},
                            {"racers", nlohmann::json::array()}};
  for (const RacerResult& r : Results()) {
    results["racers"].push_back({{"rank", r.rank}, {"name", r.name}, {"vehicle", r.vehicle}, {"player", r.player},
                                 {"finished", r.finished}, {"knockedOut", r.knockedOut}, {"laps", r.laps},
                                 {"lapsCompleted", r.lapsCompleted}, {"totalTime", r.totalTime}, {"bestLap", r.bestLap},
                                 {"respawns", r.respawns}, {"driftPoints", r.driftPoints},
                                 {"speedRecord", r.speedRecord}});
  }
  return results;
}

std::vector<std::string> HeadlessRace::StillRacing() const {
  std::vector<std::string> names;
  for (const Statistics* s : Racers()) {
    if (Racing(*s)) names.push_back(s->racerDetails.racerName);
  }
  return names;
}

// Reads the engine clock, so time before the race start is included.
double HeadlessRace::simulatedSeconds() const { return engine::Time::timeAsDouble(); }

std::vector<HeadlessRace::RacerResult> HeadlessRace::Results() const {
  std::map<std::string, int> respawns;
  for (const auto& event : events_.Events()) {
    // Respawns are tallied by racer name, so racers sharing a name would also share a count.
    if (event.value("event", "") == "respawn") ++respawns[event.value("racer", "")];
  }
  std::vector<RacerResult> results;
  for (const Statistics* s : Racers()) {
    RacerResult r;
    r.rank = s->rank;
    r.name = s->racerDetails.racerName;
    r.vehicle = s->racerDetails.vehicleName;
    r.player = s->object().CompareTag("Player");
    r.finished = s->finishedRace;
    r.knockedOut = s->knockedOut;
    r.laps = s->lap;
    // The current lap is not complete yet: lap 4 gives 3, and lap 0 gives 0 instead of -1.
    r.lapsCompleted = std::max(s->lap - 1, 0);
    r.totalTime = s->totalTimeCounter;
    r.bestLap = s->bestLapCounter;
    // A racer without respawn events gets a new entry with the value 0.
    r.respawns = respawns[r.name];
    // A vehicle without a drift controller reports 0 points.
    const auto* drift = s->object().GetComponent<DriftPointController>();
    r.driftPoints = drift ? drift->totalDriftPoints : 0.0f;
    r.speedRecord = s->speedRecord;
    results.push_back(r);
  }
  return results;
}
