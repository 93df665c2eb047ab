#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "replay/FrameTrack.h"

// A race's recording kept as a file: which race it was (scene, layout, race settings, seed),
// who drove what and how they finished, and every racer's frames, stored as the differences
// between neighbouring frames and compressed. docs/replay.md describes the bytes.
struct ReplayFile {
  // Version 2 added the bikes' chassis poses; a file without any is written as version 1.
  static constexpr std::uint16_t kVersion = 2;
  // A race of 100 racers over three hours at 50 steps a second is the most a file may hold.
  static constexpr size_t kMaxRacers = 100;
  static constexpr size_t kMaxFrames = 540000;
  static constexpr size_t kMaxRacerFrames = 10'000'000;

  struct Racer {
    std::string name;
    std::string vehicle;
    bool player = false;
    int rank = 0;
    int lap = 0;
    bool finished = false;
    bool knockedOut = false;
    float totalTime = 0;  // seconds
    float bestLap = 0;    // seconds; 0 when no lap was completed
    std::string bestLapTime;
  };

  std::string scene;
  std::string layout;
  std::string raceType;
  int laps = 0;
  int opponents = 0;
  std::string difficulty;
  std::string playerVehicle;
  std::uint64_t seed = 0;
  float stepSeconds = 0.02f;
  std::vector<Racer> racers;
  std::vector<FrameTrack> tracks;  // one per racer, all of the same length
  // One per racer (or none at all): a bike's leaning chassis, its local rotation at every frame;
  // empty for a bus. One of another length than the frames is not written.
  std::vector<std::vector<PackedRotation>> chassis;

  size_t frames() const { return tracks.empty() ? 0 : tracks.front().size(); }

  std::vector<std::uint8_t> ToBytes() const;
  // The one way in: a file's bytes to a recording, or nothing and `error` saying what is wrong
  // with them (not a replay, cut short, damaged, or from a newer game).
  static std::optional<ReplayFile> FromBytes(std::span<const std::uint8_t> bytes, std::string& error);

  // The same through the file system; errors name the file.
  bool Save(const std::string& path, std::string& error) const;
  static std::optional<ReplayFile> Load(const std::string& path, std::string& error);
};
