// The race scene's music and cues through the audible backend (OpenAL Soft on its null
// device, which mixes in real time without sound hardware): the playlist starts with the
// countdown and moves on when a track ends, and each cue plays once where it belongs.

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/audio/OpenALBackend.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "race/HeadlessRace.h"
#include "race/Statistics.h"
#include "support/GameTest.h"

namespace {

using RaceType = RaceManager::RaceType;
using Json = nlohmann::json;

class RaceSoundsTest : public testing_support::GameTest {
 protected:
  RaceSoundsTest() {
    setenv("ALSOFT_DRIVERS", "null", 1);
    std::string error;
    backend = engine::OpenALBackend::Open("", error);
    EXPECT_NE(backend, nullptr) << error;
    engine::Audio::SetBackend(backend);
  }
  ~RaceSoundsTest() override { engine::Audio::SetBackend(nullptr); }

  // A one-lap race against one opponent; its events.
  std::vector<Json> Race(RaceType type, std::string& player) {
    engine::Random::Global().Seed(3);
    HeadlessRace::Settings settings;
    settings.type = type;
    settings.laps = 1;
    settings.opponents = 1;
    HeadlessRace race(engine(), settings);
    EXPECT_EQ(race.Run(), HeadlessRace::Outcome::Ended);
    for (const Statistics* racer : race.Racers()) {
      if (racer->object().CompareTag("Player")) player = RaceManager::RacerLabel(*racer);
    }
    return race.events().Events();
  }

  static std::vector<Json> Named(const std::vector<Json>& events, const std::string& name) {
    std::vector<Json> out;
    for (const Json& e : events) {
      if (e.value("event", "") == name) out.push_back(e);
    }
    return out;
  }
  static double When(const std::vector<Json>& events, const std::string& name, const std::string& text) {
    for (const Json& e : events) {
      if (e.value("event", "") == name && e.value("text", "") == text) return e["t"].get<double>();
    }
    return -1;
  }

  std::shared_ptr<engine::OpenALBackend> backend;
};

TEST_F(RaceSoundsTest, TheMusicStartsWithTheCountdownAndTheCuesPlayOnceWhereTheyBelong) {
  ASSERT_NE(backend, nullptr);
  for (const RaceType type : {RaceType::Checkpoints, RaceType::SpeedTrap}) {
    SCOPED_TRACE(HeadlessRace::NameOf(type));
    std::string player;
    const std::vector<Json> events = Race(type, player);
    ASSERT_FALSE(player.empty());

    // The music: the first track as the countdown begins (the race enters its racing state
    // then), before the first number shows; the next one when it has played through.
    const std::vector<Json> music = Named(events, "music");
    ASSERT_GE(music.size(), 2u) << "a lap outlasts the first track";
    const double racing = Named(events, "state").front()["t"].get<double>();
    EXPECT_EQ(Named(events, "state").front()["state"], "Racing");
    EXPECT_DOUBLE_EQ(music[0]["t"].get<double>(), racing);
    EXPECT_LT(music[0]["t"].get<double>(), When(events, "countdown", "3"));
    EXPECT_EQ(music[0]["track"], 0);
    EXPECT_EQ(music[0]["clip"], "sounds/music/open_road.ogg");
    EXPECT_EQ(music[1]["track"], 1);
    const auto first = engine::AudioClip::Load("sounds/music/open_road.ogg");
    ASSERT_NE(first, nullptr);
    EXPECT_NEAR(music[1]["t"].get<double>() - music[0]["t"].get<double>(), first->length(), 0.05);

    // The cues: "GO!" once, with the countdown's word; a chime or a flash for each of the
    // player's checkpoints or traps, at that moment; nothing for the opponent's.
    std::map<std::string, std::vector<double>> cues;
    for (const Json& sound : Named(events, "sound")) cues[sound["clip"]].push_back(sound["t"].get<double>());
    ASSERT_EQ(cues["sounds/cues/start.ogg"].size(), 1u);
    EXPECT_DOUBLE_EQ(cues["sounds/cues/start.ogg"][0], When(events, "countdown", "GO!"));
    std::vector<double> passed;
    for (const Json& c : Named(events, "checkpoint")) {
      if (c["racer"] == player) passed.push_back(c["t"].get<double>());
    }
    ASSERT_FALSE(passed.empty());
    const std::string cue = type == RaceType::SpeedTrap ? "sounds/cues/speedtrap.ogg" : "sounds/cues/checkpoint.ogg";
    const std::string other = type == RaceType::SpeedTrap ? "sounds/cues/checkpoint.ogg" : "sounds/cues/speedtrap.ogg";
    EXPECT_EQ(cues[cue], passed);
    EXPECT_TRUE(cues[other].empty());
  }
  for (const engine::LogLine& line : log.Lines()) {
    EXPECT_NE(line.level, engine::LogLevel::Error) << line.text;  // every clip fits the device
  }
}

}  // namespace
