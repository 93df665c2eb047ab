/*
 * Converts a ReplayFile to bytes and back: a JSON header tells the race and its racers, and a
 * compressed payload holds the frames as whole numbers. The payload runs racer by racer and column
 * by column, each value stored as a variable-length difference from the one before, and FromBytes
 * has to read in exactly the order ToBytes writes. HeaderOf and ReadHeader are the same kind of
 * pair for the header. Reading checks the lengths first, then the check sum, then the header and
 * its limits, and only then unpacks frames. Save and Load add the file access around the two
 * directions.
 */
#include "replay/ReplayFile.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <limits>

#include <nlohmann/json.hpp>

#include "engine/core/Compression.h"

namespace {

// FromBytes compares these bytes before anything else, so changing them makes existing files
// unreadable.
constexpr std::array<std::uint8_t, 8> kMagic = {'O', 'M', 'N', 'I', 'R', 'P', 'L', 'Y'};
// Magic, version, flags, header length; then the header, the two payload lengths, the
// payload and the CRC-32 of everything before it.
constexpr size_t kFixedStart = 8 + 2 + 2 + 4;
// One mebibyte. The header length is tested against this before it enters any offset.
constexpr size_t kMaxHeader = 1 << 20;
// 256 mebibytes. Load tests the file size against this before it allocates the buffer.
constexpr size_t kMaxFileBytes = size_t{256} << 20;

// The 17 columns of a frame, each a whole number of a known range.
struct Column {
  // Both ends are inclusive. GetColumn rejects values outside them, which is what lets Set narrow
  // a value without losing bits.
  std::int64_t min;
  std::int64_t max;
};

// Held in 64 bits, so -I32 - 1 gives the smallest 32-bit value, -2147483648, without overflow.
constexpr std::int64_t I32 = std::numeric_limits<std::int32_t>::max();
// The position in this table is the column number used by Get and Set, and also the order of the
// columns in the payload. Reordering one without the others would mix up fields, and reordering
// all of them would misread existing files.
constexpr Column kColumns[17] = {
    {-I32 - 1, I32}, {-I32 - 1, I32}, {-I32 - 1, I32},          // position
    {-32768, 32767}, {-32768, 32767}, {-32768, 32767}, {-32768, 32767},  // rotation
    {-32768, 32767}, {-32768, 32767}, {-32768, 32767},          // velocity
    {-32768, 32767}, {-32768, 32767}, {-32768, 32767},          // angular velocity
    {0, 255},        {0, 255},        {0, 255},        {-128, 127}};  // throttle, brake, handbrake, steer

// A chassis pose: the four columns of a rotation.
constexpr int kChassisColumns = 4;
constexpr Column kChassisColumn = {-32768, 32767};

// Maps a column number to a field: 0 to 2 position, 3 to 6 rotation, 7 to 9 velocity, 10 to 12
// angular velocity, then the four inputs. Column 8, for example, is velocity[1].
std::int64_t Get(const PackedFrame& f, int column) {
  if (column < 3) return f.position[column];
  if (column < 7) return f.rotation[column - 3];
  if (column < 10) return f.velocity[column - 7];
  if (column < 13) return f.angularVelocity[column - 10];
  switch (column) {
    case 13: return f.throttle;
    case 14: return f.brake;
    case 15: return f.handbrake;
    default: return f.steer;
  }
}

// The mirror of Get. The value must already lie in the column's range, because the casts would
// silently cut off a larger one.
void Set(PackedFrame& f, int column, std::int64_t v) {
  if (column < 3) f.position[column] = static_cast<std::int32_t>(v);
  else if (column < 7) f.rotation[column - 3] = static_cast<std::int16_t>(v);
  else if (column < 10) f.velocity[column - 7] = static_cast<std::int16_t>(v);
  else if (column < 13) f.angularVelocity[column - 10] = static_cast<std::int16_t>(v);
  else if (column == 13) f.throttle = static_cast<std::uint8_t>(v);
  else if (column == 14) f.brake = static_cast<std::uint8_t>(v);
  else if (column == 15) f.handbrake = static_cast<std::uint8_t>(v);
  else f.steer = static_cast<std::int8_t>(v);
}

void PutVarint(std::vector<std::uint8_t>& out, std::int64_t value) {
  // Zig-zag: small differences either way take one byte.
  std::uint64_t v = (static_cast<std::uint64_t>(value) << 1) ^ static_cast<std::uint64_t>(value >> 63);
  // Writes seven bits per byte, lowest first, with the top bit set while more follow. A value of
  // 300 zig-zags to 600 and becomes the bytes 0xD8 0x04; -64 to 63 fit in a single byte.
  while (v >= 0x80) {
    out.push_back(static_cast<std::uint8_t>(v | 0x80));
    v >>= 7;
  }
  out.push_back(static_cast<std::uint8_t>(v));
}

bool GetVarint(std::span<const std::uint8_t> in, size_t& at, std::int64_t& value) {
  std::uint64_t v = 0;
  // Ten rounds at most, enough for 64 bits at seven per byte. It fails when the input ends in the
  // middle of a number or the tenth byte still announces another.
  for (int shift = 0; shift < 64; shift += 7) {
    if (at >= in.size()) return false;
    const std::uint8_t byte = in[at++];
    v |= static_cast<std::uint64_t>(byte & 0x7f) << shift;
    if ((byte & 0x80) == 0) {
      // Undoes the zig-zag: 600 is even and gives 300, while 5 is odd and gives 2 with all bits
      // flipped, which is -3.
      value = static_cast<std::int64_t>(v >> 1) ^ -static_cast<std::int64_t>(v & 1);
      return true;
    }
  }
  return false;
}

void PutU16(std::vector<std::uint8_t>& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  // Lowest byte first whatever the machine's own byte order, so 0x01020304 is written as 04 03 02
  // 01.
  for (int k = 0; k < 4; ++k) out.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
}

// There is no bounds check here: the caller must have made sure that four bytes exist from `at`
// on.
std::uint32_t GetU32(std::span<const std::uint8_t> in, size_t at) {
  std::uint32_t v = 0;
  for (int k = 0; k < 4; ++k) v |= static_cast<std::uint32_t>(in[at + static_cast<size_t>(k)]) << (8 * k);
  return v;
}

// HeaderOf uses this test to set the racer's chassis flag and ToBytes uses it to write the poses.
// Both have to give the same answer, or the reader would look for columns that are not there.
bool HasChassis(const ReplayFile& file, size_t racer) {
  return racer < file.chassis.size() && !file.chassis[racer].empty() && file.chassis[racer].size() == file.frames() &&
         racer < file.tracks.size();
}

void PutColumn(std::vector<std::uint8_t>& out, size_t count, const auto& valueAt) {
  // The first value counts as a difference from 0, so 100, 103, 101 is written as 100, 3, -2.
  // Neighbouring frames differ little, which keeps the numbers short and gives the compressor
  // repeating bytes.
  std::int64_t previous = 0;
  for (size_t k = 0; k < count; ++k) {
    const std::int64_t value = valueAt(k);
    PutVarint(out, value - previous);
    previous = value;
  }
}

// Reads `count` differences into whole values of `column`'s range, handing each to `store`.
bool GetColumn(std::span<const std::uint8_t> in, size_t& at, size_t count, Column column, const auto& store,
               std::string& error) {
  // Starts from 0 just as PutColumn does. Each column starts afresh, so no sum carries over into
  // the next one.
  std::int64_t value = 0;
  for (size_t k = 0; k < count; ++k) {
    std::int64_t step = 0;
    if (!GetVarint(in, at, step)) {
      error = "its frames are damaged (cut short)";
      return false;
    }
    // Both fit in 34 bits here, so the sum cannot overflow.
    if (step < column.min - column.max || step > column.max - column.min) {
      error = "its frames are damaged (a value out of range)";
      return false;
    }
    value += step;
    // A permitted step can still lead outside: in a 0 to 255 column, 250 plus a step of 10 gives
    // 260 and is refused.
    if (value < column.min || value > column.max) {
      error = "its frames are damaged (a value out of range)";
      return false;
    }
    // Called only with values in range. Values stored before a later failure stay there, so the
    // caller has to discard its result on false.
    store(k, value);
  }
  return true;
}

nlohmann::json HeaderOf(const ReplayFile& file) {
  nlohmann::json racers = nlohmann::json::array();
  for (size_t k = 0; k < file.racers.size(); ++k) {
    const ReplayFile::Racer& r = file.racers[k];
    nlohmann::json racer = {{"name", r.name}, {"vehicle", r.vehicle}, {"player", r.player}, {"rank", r.rank},
                            {"lap", r.lap}, {"finished", r.finished}, {"knockedOut", r.knockedOut},
                            {"totalTime", r.totalTime}, {"bestLap", r.bestLap}, {"bestLapTime", r.bestLapTime}};
    // The key is written only when poses follow; ReadHeader takes a missing key as no poses.
    if (HasChassis(file, k)) racer["chassis"] = true;
    racers.push_back(std::move(racer));
  }
  return {{"scene", file.scene},       {"layout", file.layout},
          {"raceType", file.raceType}, {"laps", file.laps},
          {"opponents", file.opponents}, {"difficulty", file.difficulty},
          {"playerVehicle", file.playerVehicle}, {"seed", file.seed},
          {"stepSeconds", file.stepSeconds}, {"frames", file.frames()},
          {"racers", racers}};
}

bool ReadHeader(const nlohmann::json& header, std::uint16_t version, ReplayFile& file, size_t& frames,
                std::vector<bool>& chassis, std::string& error) {
  // at() throws on a missing key and get() on a wrong type, and both end in the catch below. The
  // file may be half filled by then, so the caller must drop it on false.
  try {
    file.scene = header.at("scene").get<std::string>();
    file.layout = header.at("layout").get<std::string>();
    file.raceType = header.at("raceType").get<std::string>();
    file.laps = header.at("laps").get<int>();
    file.opponents = header.at("opponents").get<int>();
    file.difficulty = header.at("difficulty").get<std::string>();
    file.playerVehicle = header.at("playerVehicle").get<std::string>();
    file.seed = header.at("seed").get<std::uint64_t>();
    file.stepSeconds = header.at("stepSeconds").get<float>();
    frames = header.at("frames").get<size_t>();
    for (const nlohmann::json& r : header.at("racers")) {
      ReplayFile::Racer racer;
      racer.name = r.at("name").get<std::string>();
      racer.vehicle = r.at("vehicle").get<std::string>();
      racer.player = r.at("player").get<bool>();
      racer.rank = r.at("rank").get<int>();
      racer.lap = r.at("lap").get<int>();
      racer.finished = r.at("finished").get<bool>();
      racer.knockedOut = r.at("knockedOut").get<bool>();
      racer.totalTime = r.at("totalTime").get<float>();
      racer.bestLap = r.at("bestLap").get<float>();
      racer.bestLapTime = r.at("bestLapTime").get<std::string>();
      file.racers.push_back(std::move(racer));
      // Before version 2 no file carried chassis poses.
      chassis.push_back(version >= 2 && r.contains("chassis") && r.at("chassis").get<bool>());
    }
  } catch (const nlohmann::json::exception& e) {
    error = std::string("its description is damaged (") + e.what() + ")";
    return false;
  }
  // The racer and frame limits are tested first, so the product stays small enough not to
  // overflow. It is a limit of its own: 18 racers with 540000 frames make 9720000 and pass, 19
  // make 10260000 and fail.
  if (file.racers.size() > ReplayFile::kMaxRacers || frames > ReplayFile::kMaxFrames ||
      file.racers.size() * frames > ReplayFile::kMaxRacerFrames) {
    error = "it holds more racers or frames than a race can have";
    return false;
  }
  // Written as a negated test so that NaN, for which both comparisons are false, is refused too.
  if (!(file.stepSeconds > 0 && file.stepSeconds <= 1)) {
    error = "its physics step is not a step the game takes";
    return false;
  }
  return true;
}

}  // namespace

std::vector<std::uint8_t> ReplayFile::ToBytes() const {
  std::vector<std::uint8_t> payload;
  // Only a first guess at the size, 17 values at one byte or a little more each; the vector grows
  // if it falls short.
  payload.reserve(frames() * tracks.size() * 20);
  bool anyChassis = false;
  // Expects one track per racer, each with frames() entries, since the header states a single
  // frame count for all of them.
  for (size_t r = 0; r < tracks.size(); ++r) {
    const FrameTrack& track = tracks[r];
    for (int column = 0; column < 17; ++column) {
      PutColumn(payload, track.size(), [&](size_t k) { return Get(track.Packed(k), column); });
    }
    // A bike's four pose columns come straight after its own 17, before the next racer begins.
    if (!HasChassis(*this, r)) continue;
    anyChassis = true;
    for (int column = 0; column < kChassisColumns; ++column) {
      PutColumn(payload, frames(), [&](size_t k) { return std::int64_t{chassis[r][k].q[column]}; });
    }
  }
  const std::vector<std::uint8_t> compressed = engine::Compression::Compress(payload);
  const std::string header = HeaderOf(*this).dump();

  std::vector<std::uint8_t> out(kMagic.begin(), kMagic.end());
  // A file without chassis poses reads as it did before they were added.
  PutU16(out, anyChassis ? kVersion : std::uint16_t{1});
  // The flags field, which FromBytes passes over without reading.
  PutU16(out, 0);
  PutU32(out, static_cast<std::uint32_t>(header.size()));
  out.insert(out.end(), header.begin(), header.end());
  // The uncompressed size comes first and the compressed one second. With a 100-byte header and
  // 500 compressed bytes, these lengths sit at 116 and 120, the payload at 124 and the check sum
  // at 624, 628 bytes in all.
  PutU32(out, static_cast<std::uint32_t>(payload.size()));
  PutU32(out, static_cast<std::uint32_t>(compressed.size()));
  out.insert(out.end(), compressed.begin(), compressed.end());
  // The sum is computed before PutU32 appends it, so it does not cover itself.
  PutU32(out, engine::Compression::Crc32(out));
  return out;
}

std::optional<ReplayFile> ReplayFile::FromBytes(std::span<const std::uint8_t> bytes, std::string& error) {
  // Comes before the length test, so a short file of another kind is called no replay instead of
  // cut short.
  if (bytes.size() < kMagic.size() || std::memcmp(bytes.data(), kMagic.data(), kMagic.size()) != 0) {
    error = "not a replay file";
    return std::nullopt;
  }
  if (bytes.size() < kFixedStart) {
    error = "the file is cut short";
    return std::nullopt;
  }
  const std::uint16_t version = static_cast<std::uint16_t>(bytes[8] | (bytes[9] << 8));
  if (version > kVersion) {
    error = "it was written by a newer version of the game (replay format " + std::to_string(version) +
            "; this one reads up to " + std::to_string(kVersion) + ")";
    return std::nullopt;
  }
  if (version == 0) {
    error = "not a replay file (format 0)";
    return std::nullopt;
  }
  // Offset 12 lies behind the 8 magic bytes, the version and the flags.
  const size_t headerSize = GetU32(bytes, 12);
  if (headerSize > kMaxHeader) {
    error = "its description is damaged (too long)";
    return std::nullopt;
  }
  // The 8 covers the two payload lengths, which may be read only once this many bytes are known to
  // exist.
  const size_t payloadAt = kFixedStart + headerSize + 8;
  if (bytes.size() < payloadAt) {
    error = "the file is cut short";
    return std::nullopt;
  }
  const size_t rawSize = GetU32(bytes, kFixedStart + headerSize);
  const size_t compressedSize = GetU32(bytes, kFixedStart + headerSize + 4);
  if (bytes.size() < payloadAt + compressedSize + 4) {
    error = "the file is cut short";
    return std::nullopt;
  }
  // Together with the test above this demands an exact size, so the check sum is the last thing in
  // the file.
  if (bytes.size() > payloadAt + compressedSize + 4) {
    error = "the file has bytes after its end";
    return std::nullopt;
  }
  const size_t checked = payloadAt + compressedSize;
  if (GetU32(bytes, checked) != engine::Compression::Crc32(bytes.subspan(0, checked))) {
    error = "the file is damaged (its check sum does not match)";
    return std::nullopt;
  }

  ReplayFile file;
  size_t frames = 0;
  const auto headerBytes = bytes.subspan(kFixedStart, headerSize);
  // The final false turns parse exceptions off; broken text comes back as a discarded value,
  // tested next.
  const nlohmann::json header = nlohmann::json::parse(headerBytes.begin(), headerBytes.end(), nullptr, false);
  if (header.is_discarded() || !header.is_object()) {
    error = "its description is damaged";
    return std::nullopt;
  }
  std::vector<bool> chassis;
  if (!ReadHeader(header, version, file, frames, chassis, error)) return std::nullopt;
  const size_t chassisRacers = static_cast<size_t>(std::count(chassis.begin(), chassis.end(), true));
  // Each value takes one to ten bytes.
  const size_t values = (file.racers.size() * 17 + chassisRacers * kChassisColumns) * frames;
  // Deflate packs at most about a thousand to one: no file makes us hold more than that.
  if (rawSize < values || rawSize > values * 10 || rawSize > compressedSize * 1032 + 64) {
    error = "its frames do not match its description";
    return std::nullopt;
  }
  std::string why;
  const std::optional<std::vector<std::uint8_t>> payload =
      engine::Compression::Decompress(bytes.subspan(payloadAt, compressedSize), rawSize, why);
  if (!payload) {
    error = "its frames are damaged (" + why + ")";
    return std::nullopt;
  }

  // Columns arrive one after another while a track takes whole frames, so they are gathered here
  // first. The buffer is reused between racers, since each one overwrites all 17 columns of every
  // frame.
  std::vector<PackedFrame> unpacked(frames);
  size_t at = 0;
  for (size_t r = 0; r < file.racers.size(); ++r) {
    for (int column = 0; column < 17; ++column) {
      const auto store = [&](size_t k, std::int64_t value) { Set(unpacked[k], column, value); };
      if (!GetColumn(*payload, at, frames, kColumns[column], store, error)) return std::nullopt;
    }
    FrameTrack track;
    for (const PackedFrame& frame : unpacked) track.PushPacked(frame);
    file.tracks.push_back(std::move(track));
    std::vector<PackedRotation> poses;
    if (chassis[r]) {
      poses.resize(frames);
      for (int column = 0; column < kChassisColumns; ++column) {
        const auto store = [&](size_t k, std::int64_t value) { poses[k].q[column] = static_cast<std::int16_t>(value); };
        if (!GetColumn(*payload, at, frames, kChassisColumn, store, error)) return std::nullopt;
      }
    }
    // A racer without poses gets an empty list, which keeps this vector in step with racers and
    // tracks.
    file.chassis.push_back(std::move(poses));
  }
  // Bytes left over mean the payload holds more than the header announced.
  if (at != payload->size()) {
    error = "its frames do not match its description";
    return std::nullopt;
  }
  return file;
}

bool ReplayFile::Save(const std::string& path, std::string& error) const {
  const std::vector<std::uint8_t> bytes = ToBytes();
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Closing before the test writes out what is still buffered, so a late write error is caught
  // too. A failed open ends in the same test, because writing to an unopened stream leaves it
  // failed.
  out.close();
  if (!out) {
    error = "cannot write the replay '" + path + "'";
    return false;
  }
  return true;
}

std::optional<ReplayFile> ReplayFile::Load(const std::string& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read the replay '" + path + "'";
    return std::nullopt;
  }
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  in.seekg(0, std::ios::beg);
  // tellg gives -1 on failure, so the sign is tested before the cast to an unsigned type.
  if (size < 0 || static_cast<std::uint64_t>(size) > kMaxFileBytes) {
    error = "the replay '" + path + "' is not a replay file (too large)";
    return std::nullopt;
  }
  std::vector<std::uint8_t> bytes(static_cast<size_t>(size));
  in.read(reinterpret_cast<char*>(bytes.data()), size);
  // A read that delivers fewer bytes than the measured size sets the fail state and ends here.
  if (!in) {
    error = "cannot read the replay '" + path + "'";
    return std::nullopt;
  }
  std::string why;
  std::optional<ReplayFile> file = FromBytes(bytes, why);
  // The reason from FromBytes is wrapped with the path; on success `error` is left untouched.
  if (!file) error = "the replay '" + path + "' cannot be shown: " + why;
  return file;
}
