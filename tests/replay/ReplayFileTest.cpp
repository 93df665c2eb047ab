/*
 * Takes recorded races through their whole journey: from the scene to a ReplayFile, to bytes and
 * back, and into a freshly loaded scene that plays them. The format tests work on a small made-up
 * file and on spoilt copies of its bytes. The race tests run headless races and measure the stored
 * or shown poses against what was driven, which PoseLog notes step by step beside the
 * ReplayManager. To show a file, the seed and the preferences are set first, then the scene is
 * loaded and run for a frame, and then RecordedRace::Play takes over. The last test does the same
 * through the program's command line.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "race/HeadlessRace.h"
#include "race/Statistics.h"
#include "replay/RecordedRace.h"
#include "replay/ReplayFile.h"
#include "replay/ReplayManager.h"
#include "vehicles/Motorbike_Controller.h"
#include "support/GameTest.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"

namespace {

// Each racer's true pose at every recorded step, as the physics world left it.
class PoseLog : public engine::Component {
 public:
  std::vector<engine::Vec3> positions;
  std::vector<engine::Quat> rotations;

 protected:
  void OnPhysicsStep() override {
    const ReplayManager* replay = ReplayManager::instance.get();
    // Steps outside the recording are passed over, so index k here is frame k of the tracks. That
    // holds if the component is on the racer before recording starts; the whole-race test checks
    // it by comparing the sizes.
    if (!replay || replay->replayState != ReplayManager::ReplayState::Recording) return;
    positions.push_back(transform().position());
    rotations.push_back(transform().rotation());
  }
};

// A small recording of two racers, with values at the ends of every range.
ReplayFile SmallFile() {
  ReplayFile file;
  file.scene = "GamePlay 1";
  file.layout = "Speedway";
  file.raceType = "Circuit";
  file.laps = 2;
  file.opponents = 1;
  file.playerVehicle = "CityBus";
  file.seed = 42;
  for (int r = 0; r < 2; ++r) {
    ReplayFile::Racer racer;
    racer.name = r == 0 ? "You" : "Priya Raman";
    racer.vehicle = "City Bus";
    racer.player = r == 0;
    racer.rank = r + 1;
    racer.finished = true;
    racer.totalTime = 62.03f;
    racer.bestLapTime = "00:31:00";
    file.racers.push_back(racer);
    FrameTrack track;
    for (int k = 0; k < 300; ++k) {
      const float t = static_cast<float>(k) * 0.02f;
      // The racers sit at x = 100000 and -100000. The velocity of 400 is beyond what a frame can
      // hold, to show the clamping. The rotation reaches 5.98 * 3 = 17.9 rad, nearly three turns,
      // so its quaternion components pass through both signs, and the last value cycles through
      // -1, 0 and 1.
      track.push_back(VehicleState({1e5f * (r ? -1.f : 1.f), std::sin(t), 20 * t},
                                   glm::angleAxis(t * 3, glm::normalize(engine::Vec3(0.2f, 1, 0.1f))),
                                   {400, -400, 3}, {40, 0, -40}, 1, k % 2 ? 1.f : 0.f, 0, k % 3 - 1.f));
    }
    file.tracks.push_back(track);
  }
  return file;
}

// Compares the packed form, not the unpacked floats: writing and reading must not change a single
// stored bit.
bool SamePacked(const FrameTrack& a, const FrameTrack& b) {
  if (a.size() != b.size()) return false;
  for (size_t k = 0; k < a.size(); ++k) {
    if (std::memcmp(&a.Packed(k), &b.Packed(k), sizeof(PackedFrame)) != 0) return false;
  }
  return true;
}

TEST(ReplayFile, ReadsBackEveryFrameAndDetailAsWritten) {
  const ReplayFile file = SmallFile();
  std::string error;
  const std::optional<ReplayFile> back = ReplayFile::FromBytes(file.ToBytes(), error);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(back->scene, "GamePlay 1");
  EXPECT_EQ(back->layout, "Speedway");
  EXPECT_EQ(back->seed, 42u);
  EXPECT_EQ(back->laps, 2);
  ASSERT_EQ(back->racers.size(), 2u);
  EXPECT_EQ(back->racers[1].name, "Priya Raman");
  EXPECT_TRUE(back->racers[0].player);
  EXPECT_FLOAT_EQ(back->racers[0].totalTime, 62.03f);
  EXPECT_EQ(back->racers[0].bestLapTime, "00:31:00");
  ASSERT_EQ(back->tracks.size(), 2u);
  for (size_t r = 0; r < 2; ++r) EXPECT_TRUE(SamePacked(back->tracks[r], file.tracks[r]));
  // Out-of-range speeds are kept at the largest the frame holds, not wrapped round.
  EXPECT_NEAR(back->tracks[0][5].Velocity.x, 327.67f, 1e-3f);
  // 327.67 and -327.68 are 32767 and -32768 hundredths, the two ends of a signed 16-bit number,
  // which is why the lower limit reaches 0.01 further.
  EXPECT_NEAR(back->tracks[0][5].Velocity.y, -327.68f, 1e-3f);
}

TEST(ReplayFile, ABikesChassisPosesTravelInAVersionTwoFileAndAFileWithoutAnyStaysVersionOne) {
  ReplayFile file = SmallFile();
  std::string error;
  // Byte 8 is the low byte of the version, right after the eight letters that mark the file.
  EXPECT_EQ(file.ToBytes()[8], 1) << "no chassis: the format older games read";

  // The second racer rides a bike leaning one way and the other; the first is a bus.
  std::vector<PackedRotation> poses;
  for (int k = 0; k < 300; ++k) {
    const engine::Quat lean = engine::math::FromEuler({0, 0, 40 * std::sin(static_cast<float>(k) * 0.05f)});
    // Every other pose goes in negated, which is the same turn with the opposite sign. Pack is
    // given the pose before it so that it can choose the sign that continues the sequence; the
    // first pose has none before it and gets null.
    poses.push_back(PackedRotation::Pack(k % 2 ? lean : -lean, poses.empty() ? nullptr : &poses.back()));
  }
  file.chassis = {{}, poses};
  const std::vector<std::uint8_t> bytes = file.ToBytes();
  EXPECT_EQ(bytes[8], 2);
  const std::optional<ReplayFile> back = ReplayFile::FromBytes(bytes, error);
  ASSERT_TRUE(back) << error;
  ASSERT_EQ(back->chassis.size(), 2u);
  EXPECT_TRUE(back->chassis[0].empty());
  ASSERT_EQ(back->chassis[1].size(), poses.size());
  for (size_t k = 0; k < poses.size(); ++k) {
    ASSERT_EQ(std::memcmp(back->chassis[1][k].q, poses[k].q, sizeof(poses[k].q)), 0) << k;
  }
  for (size_t r = 0; r < 2; ++r) EXPECT_TRUE(SamePacked(back->tracks[r], file.tracks[r]));
  // The sign kept from pose to pose: -q is the same turn.
  EXPECT_NEAR(std::fabs(glm::dot(back->chassis[1][1].Unpack(), engine::math::FromEuler({0, 0, 40 * std::sin(0.05f)}))),
              1.0f, 1e-6f);

  // Poses that do not match the frames one to one are left out rather than misplaced.
  file.chassis[1].pop_back();
  // 299 poses now face 300 frames. The file is still accepted and the racer keeps its entry in
  // chassis, but the entry is empty.
  const std::optional<ReplayFile> shorter = ReplayFile::FromBytes(file.ToBytes(), error);
  ASSERT_TRUE(shorter) << error;
  EXPECT_TRUE(shorter->chassis[1].empty());
}

TEST(ReplayFile, RefusesCutForeignNewerAndDamagedFilesWithAReason) {
  const std::vector<std::uint8_t> good = SmallFile().ToBytes();
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    const char* reason;
  };
  std::vector<Case> cases;
  cases.push_back({"empty", {}, "not a replay file"});
  // The picture's 12 bytes are also too few for a replay, yet the answer must be that it is none:
  // the opening letters are judged before the length.
  cases.push_back({"a picture", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13}, "not a replay file"});
  // The cuts fall inside the version number (bytes 8 to 11), shortly after the header length
  // (bytes 12 to 15), halfway, and one byte before the end.
  for (size_t keep : {size_t{10}, size_t{20}, good.size() / 2, good.size() - 1}) {
    cases.push_back({"cut short", std::vector<std::uint8_t>(good.begin(), good.begin() + static_cast<long>(keep)),
                     "cut short"});
  }
  std::vector<std::uint8_t> newer = good;
  // One changed byte must be reported as a newer version and not as damage, so the version has to
  // be judged before the rest of the contents.
  newer[8] = ReplayFile::kVersion + 1;
  cases.push_back({"newer", newer, "newer version"});
  std::vector<std::uint8_t> flipped = good;
  flipped[good.size() / 2] ^= 0x10;
  cases.push_back({"a flipped bit", flipped, "damaged"});
  std::vector<std::uint8_t> longer = good;
  longer.push_back(0);
  cases.push_back({"a byte too many", longer, "after its end"});
  std::vector<std::uint8_t> huge = good;
  // Lowest byte first, these four make 0x7fffffff, a header of about 2 GB in a far smaller file.
  // The reader has to hold the length against the bytes it really has before using it.
  huge[12] = 0xff, huge[13] = 0xff, huge[14] = 0xff, huge[15] = 0x7f;
  cases.push_back({"a header length past the end", huge, "damaged"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string error;
    EXPECT_FALSE(ReplayFile::FromBytes(c.bytes, error));
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
}

class RecordedRaceTest : public testing_support::GameTest {};

TEST_F(RecordedRaceTest, AWholeRaceReadBackFromItsFileIsThePosesItDroveWithinTheStoredSteps) {
  HeadlessRace::Settings settings;
  settings.laps = 3;
  settings.opponents = 7;
  HeadlessRace race(engine(), settings);
  // The callback comes again and again during the race, and this flag lets the first call alone
  // add the logs. A second PoseLog on a racer would start late and hold fewer poses than the
  // recording has frames.
  bool logging = false;
  race.Run([&](const std::vector<nlohmann::json>&, double) {
    if (logging) return;
    logging = true;
    for (Statistics* racer : scene().FindComponents<Statistics>()) racer->object().AddComponent<PoseLog>();
  });
  std::string error;
  const std::optional<ReplayFile> file = RecordedRace::FromScene(scene(), {"Circuit", 3, 7, "", "CityBus", 1}, error);
  ASSERT_TRUE(file) << error;
  EXPECT_EQ(file->layout, "Speedway");
  ASSERT_EQ(file->racers.size(), 8u);
  const std::vector<std::uint8_t> bytes = file->ToBytes();
  const std::optional<ReplayFile> back = ReplayFile::FromBytes(bytes, error);
  ASSERT_TRUE(back) << error;
  // Three laps: well over two minutes of frames.
  EXPECT_GT(back->frames(), 6000u);

  const ReplayManager& replay = *ReplayManager::instance;
  for (size_t r = 0; r < back->racers.size(); ++r) {
    const PoseLog& log = *replay.racers[r].racer->GetComponent<PoseLog>();
    // One pose for each frame, or the comparison by index below would set different moments side
    // by side.
    ASSERT_EQ(log.positions.size(), back->frames());
    float worstMetres = 0, worstTurn = 0;
    for (size_t k = 0; k < back->frames(); ++k) {
      const VehicleState frame = back->tracks[r][k];
      // The distance joins three axes: half a millimetre off on each gives 0.5 * sqrt(3) = 0.87
      // mm, just under the limit of 0.9.
      worstMetres = std::max(worstMetres, glm::length(frame.Position - log.positions[k]));
      // The stored quaternion may have the opposite sign for the same turn. Without bringing both
      // to one sign, the difference between components could come near 2 for equal rotations.
      const engine::Quat truth = glm::dot(frame.Rotation, log.rotations[k]) < 0 ? -log.rotations[k] : log.rotations[k];
      for (int c = 0; c < 4; ++c) worstTurn = std::max(worstTurn, std::abs(frame.Rotation[c] - truth[c]));
    }
    // Half a millimetre on each axis; half a step of 1/32767 on each quaternion component.
    EXPECT_LE(worstMetres, 0.0009f) << r;
    // Half of 1/32767 is about 1.5e-5, so the limit is twice the rounding of one component.
    EXPECT_LE(worstTurn, 3e-5f) << r;
  }
  // Frames to minutes, times the 8 racers: 6000 frames are 2 minutes, so 16 racer-minutes and at
  // most 1.6 MB. With 3000 frames in a racer-minute, the limit comes to about 33 bytes a frame.
  const double racerMinutes = static_cast<double>(back->frames()) * 0.02 / 60 * 8;
  EXPECT_LT(static_cast<double>(bytes.size()) / racerMinutes, 100'000.0) << "bytes per racer-minute";
}

// Watched at normal speed, every bus is drawn where it was at the frame being played, not a
// step further on: the step after each frame carries the moving body on by its velocity.
TEST_F(RecordedRaceTest, AReplayShowsEveryBusAtItsRecordedPoseAtEveryFrame) {
  HeadlessRace::Settings settings;
  settings.laps = 1;
  settings.opponents = 2;
  engine::Random::Global().Seed(3);
  HeadlessRace race(engine(), settings);
  bool logging = false;
  race.Run([&](const std::vector<nlohmann::json>&, double) {
    if (logging) return;
    logging = true;
    for (Statistics* racer : scene().FindComponents<Statistics>()) racer->object().AddComponent<PoseLog>();
  });
  ReplayManager& replay = *ReplayManager::instance;
  // The loop below plays up to frame 1499 and indexes the logs and the recorded states with it, so
  // the recording must be longer than that.
  ASSERT_GT(replay.TotalFrames, 1500);
  SetFrameTime(HeadlessRace::kFrameTime);
  replay.ViewReplay();
  float worstMetres = 0, worstTurn = 0, fastest = 0;
  for (int shown = 1; shown < 1500; ++shown) {
    RunFrames(1);
    ASSERT_EQ(replay.CurrentFrame, shown);
    const size_t frame = static_cast<size_t>(shown);
    for (const ReplayManager::Racer& record : replay.racers) {
      const PoseLog& log = *record.racer->GetComponent<PoseLog>();
      const engine::Transform& pose = record.racer->transform();
      worstMetres = std::max(worstMetres, glm::length(pose.position() - log.positions[frame]));
      // Zero for equal turns whatever their signs. For small angles it grows with the square of
      // the angle, so the limit of 1e-6 stands for about 0.16 degrees.
      worstTurn = std::max(worstTurn, 1 - std::abs(glm::dot(pose.rotation(), log.rotations[frame])));
      fastest = std::max(fastest, glm::length(record.vehicleState[frame].Velocity));
    }
  }
  // Needs some bus to pass 10 m/s; had they all crept along, a pose shown one step late could stay
  // within the millimetre and go unnoticed.
  EXPECT_GT(fastest * engine::Time::kPhysicsStep, 0.2f) << "a step's travel would show";
  // Within the recording's own steps: half a millimetre, a few hundred-thousandths of a turn.
  EXPECT_LE(worstMetres, 1e-3f);
  EXPECT_LE(worstTurn, 1e-6f);
}

TEST_F(RecordedRaceTest, AFileShownInTheRaceSceneReplaysItsGridAndARacerMismatchIsRefused) {
  HeadlessRace::Settings settings;
  settings.laps = 1;
  settings.opponents = 3;
  engine::Random::Global().Seed(5);
  HeadlessRace race(engine(), settings);
  race.Run();
  std::string error;
  std::optional<ReplayFile> file = RecordedRace::FromScene(scene(), {"Circuit", 1, 3, "", "CityBus", 5}, error);
  ASSERT_TRUE(file) << error;
  // The finishing order is not the grid's, so the results must come from the file.
  bool reordered = false;
  for (size_t k = 0; k < file->racers.size(); ++k) reordered |= file->racers[k].rank != static_cast<int>(k) + 1;
  EXPECT_TRUE(reordered);
  ASSERT_TRUE(file) << error;

  for (bool tampered : {false, true}) {
    SCOPED_TRACE(tampered);
    ReplayFile shown = *file;
    if (tampered) shown.racers[1].vehicle = "Tram";
    // The seed and the preferences have to be in place before the scene loads, because the scene
    // must come up with the grid the file describes. Play refuses a file whose racers differ from
    // those in the scene, as the changed vehicle name shows.
    engine::Random::Global().Seed(shown.seed);
    RecordedRace::StorePreferences(shown, prefs());
    engine().LoadScene(shown.scene);
    RunFrames(1);
    // Empty when the replay has started; otherwise it holds the reason for the refusal.
    const std::optional<std::string> problem = RecordedRace::Play(scene(), shown);
    if (tampered) {
      ASSERT_TRUE(problem);
      EXPECT_NE(problem->find("racers"), std::string::npos) << *problem;
      continue;
    }
    ASSERT_FALSE(problem) << *problem;
    EXPECT_EQ(RaceManager::instance->_raceState, RaceManager::RaceState::Replay);
    RunSeconds(10);
    const ReplayManager& replay = *ReplayManager::instance;
    // 10 s are 500 steps of 0.02 s; the margin of 100 leaves room for the start.
    EXPECT_GT(replay.CurrentFrame, 400);
    const VehicleState frame = file->tracks[0][static_cast<size_t>(replay.CurrentFrame)];
    EXPECT_GT(glm::length(frame.Velocity), 5.0f) << "a bus on the move";
    EXPECT_LT(glm::length(replay.racers[0].racer->transform().position() - frame.Position), 1e-3f);
    // The results are the race's, not the replay's.
    for (size_t k = 0; k < file->racers.size(); ++k) {
      const Statistics& stats = *replay.racers[k].racer->GetComponent<Statistics>();
      EXPECT_EQ(stats.totalRaceTime, RaceManager::FormatTime(file->racers[k].totalTime));
      EXPECT_EQ(stats.bestLapTime, file->racers[k].bestLapTime);
      EXPECT_EQ(stats.rank, file->racers[k].rank) << stats.racerDetails.racerName;
    }
  }
}

TEST_F(RecordedRaceTest, ABikeShownFromItsFileLeansAsItDidAndWithoutItsPosesByItsTurning) {
  HeadlessRace::Settings settings;
  settings.laps = 1;
  settings.opponents = 1;
  settings.vehicle = "Motorbike";
  engine::Random::Global().Seed(7);
  HeadlessRace race(engine(), settings);
  race.Run();
  std::string error;
  const std::optional<ReplayFile> recorded =
      RecordedRace::FromScene(scene(), {"Circuit", 1, 1, "", "Motorbike", 7}, error);
  ASSERT_TRUE(recorded) << error;
  // The chassis lists run parallel to the racers, so the rider's index found here serves for the
  // file's poses and for the ReplayManager's racers.
  size_t rider = 0;
  while (rider < recorded->racers.size() && !recorded->racers[rider].player) ++rider;
  ASSERT_LT(rider, recorded->racers.size());
  ASSERT_EQ(recorded->chassis.size(), recorded->racers.size());
  for (size_t k = 0; k < recorded->racers.size(); ++k) {
    EXPECT_EQ(recorded->chassis[k].size(), k == rider ? recorded->frames() : 0u) << "a pose a frame, for the bike only";
  }
  const std::optional<ReplayFile> file = ReplayFile::FromBytes(recorded->ToBytes(), error);
  ASSERT_TRUE(file) << error;

  for (bool older : {false, true}) {
    SCOPED_TRACE(older ? "a file without poses" : "a file with poses");
    ReplayFile shown = *file;
    // A file without poses has an empty list here. The bike then has to lean by its own reckoning,
    // and playbackPosesChassis must be false.
    if (older) shown.chassis.clear();
    engine::Random::Global().Seed(shown.seed);
    RecordedRace::StorePreferences(shown, prefs());
    engine().LoadScene(shown.scene);
    RunFrames(1);
    const std::optional<std::string> problem = RecordedRace::Play(scene(), shown);
    ASSERT_FALSE(problem) << *problem;
    const ReplayManager& replay = *ReplayManager::instance;
    const Motorbike_Controller* bike = replay.racers[rider].motorbikeController.get();
    ASSERT_NE(bike, nullptr);
    ASSERT_TRUE(bike->chassis);
    float widest = 0;
    for (int step = 0; step < 40 / engine::Time::kPhysicsStep; ++step) {
      RunFrames(1);
      EXPECT_EQ(bike->playbackPosesChassis, !older);
      const engine::Quat shownPose = bike->chassis->transform().localRotation;
      if (!older) {
        // Looked up by the frame the replay is on, not by the loop's step, so the comparison does
        // not depend on the two counting alike.
        const engine::Quat pose = file->chassis[rider][static_cast<size_t>(replay.CurrentFrame)].Unpack();
        ASSERT_GT(std::fabs(glm::dot(shownPose, pose)), 1 - 1e-6f) << "frame " << replay.CurrentFrame;
      }
      widest = std::max(widest, std::fabs(glm::degrees(2 * std::asin(std::min(1.0f, std::fabs(shownPose.z))))));
    }
    // Either way the bike leans into the bends, not upright all lap.
    EXPECT_GT(widest, 5.0f);
  }
}

TEST(ReplayCommands, ARaceWrittenToAFileIsShownAndABadFileExitsOneWithAMessage) {
  testing_support::TempDir dir;
  const std::string replay = (dir / "race.replay").string();
  // Runs the program itself and looks at its exit code and its two output streams, so option
  // parsing and messages are covered along with the file format.
  const auto race = testing_support::RunOmnibus(
      {"race", "--laps", "1", "--opponents", "1", "--seed", "3", "--replay-out", replay});
  ASSERT_EQ(race.code, 0) << race.err;
  EXPECT_NE(race.out.find("per racer-minute"), std::string::npos) << race.out;
  const auto shot = testing_support::RunOmnibus(
      {"screenshot", "--replay", replay, "--at", "5", "--size", "320x180", "--out", (dir / "replay.png").string()});
  EXPECT_EQ(shot.code, 0) << shot.err;
  EXPECT_TRUE(std::filesystem::exists(dir / "replay.png"));

  const std::string bad = (dir / "bad.replay").string();
  // The explicit length of 12 is needed because the string holds zero bytes, at the first of which
  // it would otherwise end. The result is the opening letters, version 1 and a single byte where
  // the header length should be: recognisably a replay, but cut short.
  std::ofstream(bad) << std::string("OMNIRPLY\x01\x00\x00\x00", 12) << "{";
  struct Case {
    std::vector<std::string> args;
    int code;
    const char* says;
  };
  // Exit code 1 stands for a request that was understood but failed: a file cut short or missing,
  // or a race type that is not recorded. Code 2 stands for options that do not go together, such
  // as --scene beside --replay, or --at without a replay.
  const Case cases[] = {
      {{"screenshot", "--replay", bad, "--out", (dir / "x.png").string()}, 1, "cut short"},
      {{"play", "--replay", bad}, 1, "cut short"},
      {{"screenshot", "--replay", (dir / "none.replay").string(), "--out", (dir / "x.png").string()}, 1, "cannot read"},
      {{"screenshot", "--replay", replay, "--scene", "GamePlay 1", "--out", (dir / "x.png").string()}, 2, "--scene"},
      {{"screenshot", "--scene", "GamePlay 1", "--at", "3", "--out", (dir / "x.png").string()}, 2, "--at"},
      {{"race", "--type", "TimeTrial", "--laps", "1", "--replay-out", (dir / "tt.replay").string()}, 1, "not recorded"},
  };
  for (const Case& c : cases) {
    // Takes the third argument as well, so a new case needs at least three; the play case has
    // exactly that many.
    SCOPED_TRACE(c.args[0] + " " + c.args[2]);
    const auto outcome = testing_support::RunOmnibus(c.args);
    EXPECT_EQ(outcome.code, c.code) << outcome.err;
    EXPECT_NE(outcome.err.find(c.says), std::string::npos) << outcome.err;
  }
}

}  // namespace
