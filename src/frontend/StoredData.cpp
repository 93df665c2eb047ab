/*
 * Turns each setting into a typed read or write on the current preferences store. The private
 * helpers look the store up on every call, so none of them holds a pointer to one that has been
 * closed or replaced. Bus indices are clamped when read, while ClampBusIndices and ClampOpenLevels
 * also write the repaired value back.
 */
#include "frontend/StoredData.h"

#include <algorithm>
#include <climits>

#include "engine/prefs/Prefs.h"

namespace StoredData {
namespace {

engine::Prefs* Store() { return engine::Prefs::Current(); }

// The absent value serves both for a missing key and for no open store, so callers need not tell
// them apart.
int ReadInt(const char* key, int absent = 0) { return Store() ? Store()->GetInt(key, absent) : absent; }
float ReadFloat(const char* key, float absent) { return Store() ? Store()->GetFloat(key, absent) : absent; }
std::string ReadString(const char* key) { return Store() ? Store()->GetString(key) : std::string(); }

void WriteInt(std::string_view key, int value) {
  if (Store()) Store()->SetInt(key, value);
}
void WriteFloat(std::string_view key, float value) {
  if (Store()) Store()->SetFloat(key, value);
}
void WriteString(std::string_view key, std::string_view value) {
  if (Store()) Store()->SetString(key, value);
}

int ClampBus(int index) { return std::clamp(index, 0, kLastBus); }

}  // namespace

std::string BusKey(int bus) { return "car" + std::to_string(bus); }
std::string MissionKey(int mode) { return "Mission" + std::to_string(mode + 1); }

int Coins() { return ReadInt(kCoins); }
void SetCoins(int coins) { WriteInt(kCoins, coins); }
// Adds in a wider type because int overflow is undefined. At 2147483647 coins, adding 100 leaves
// the total unchanged.
void AddCoins(int amount) {
  const long long sum = static_cast<long long>(Coins()) + amount;
  SetCoins(static_cast<int>(std::clamp<long long>(sum, INT_MIN, INT_MAX)));
}

// Bus 0 is answered before the store is asked, so it is owned even with no store open. Negative
// numbers are never owned.
bool BusOwned(int bus) {
  if (bus == 0) return true;
  return bus > 0 && Store() && Store()->GetInt(BusKey(bus)) == 1;
}
void SetBusOwned(int bus) {
  if (bus > 0) WriteInt(BusKey(bus), 1);
}
int LastBought() { return ReadInt(kLastBought); }
void SetLastBought(int bus) { WriteInt(kLastBought, bus); }

// Clamps the result only: a stored 7 reads as 4 but stays 7 until ClampBusIndices runs.
int ShownBus() { return ClampBus(ReadInt(kShownBus)); }
void SetShownBus(int bus) { WriteInt(kShownBus, bus); }
int PriceIndex() { return ClampBus(ReadInt(kPriceIndex)); }
void SetPriceIndex(int index) { WriteInt(kPriceIndex, index); }
// Reads the raw values, since ShownBus and PriceIndex would hide that they are out of range.
// Writes only what changes.
void ClampBusIndices() {
  const int shown = ReadInt(kShownBus);
  const int price = ReadInt(kPriceIndex);
  if (shown != ClampBus(shown)) SetShownBus(ClampBus(shown));
  if (price != ClampBus(price)) SetPriceIndex(ClampBus(price));
}

void SetPlayerVehicle(std::string_view name) { WriteString(kPlayerVehicle, name); }
std::string PlayerVehicle() { return ReadString(kPlayerVehicle); }
void SetRaceType(std::string_view type) { WriteString(kRaceType, type); }
void SetAiDifficulty(std::string_view difficulty) { WriteString(kAiDifficulty, difficulty); }
void SetOpponents(int opponents) { WriteInt(kOpponents, opponents); }
void SetLaps(int laps) { WriteInt(kLaps, laps); }
std::string RaceType() { return ReadString(kRaceType); }
// Asks for the key first, so that a stored 0 is not mistaken for no choice at all.
std::optional<int> Opponents() {
  if (!Store() || !Store()->HasKey(kOpponents)) return std::nullopt;
  return Store()->GetInt(kOpponents);
}
std::optional<int> Laps() {
  if (!Store() || !Store()->HasKey(kLaps)) return std::nullopt;
  return Store()->GetInt(kLaps);
}
std::optional<std::string> AiDifficulty() {
  if (!Store() || !Store()->HasKey(kAiDifficulty)) return std::nullopt;
  return Store()->GetString(kAiDifficulty);
}

int OpenLevels(int mode) { return Store() ? Store()->GetInt(MissionKey(mode)) : 0; }
void SetOpenLevels(int mode, int levels) { WriteInt(MissionKey(mode), levels); }
// An absent counter reads 0 and becomes 1, so a mode has at least its first level open; a stored
// 15 becomes 12. The repaired value is returned even when no store can keep it.
int ClampOpenLevels(int mode) {
  const int stored = OpenLevels(mode);
  const int repaired = std::clamp(stored, 1, kLevelsPerMode);
  if (repaired != stored) SetOpenLevels(mode, repaired);
  return repaired;
}
void SetVexaLevels(int value) { WriteInt(kVexaLevels, value); }

float MusicVolume() { return ReadFloat(kMusic, 1.0f); }
void SetMusicVolume(float volume) { WriteFloat(kMusic, volume); }
float SoundVolume() { return ReadFloat(kSound, 1.0f); }
void SetSoundVolume(float volume) { WriteFloat(kSound, volume); }

int ProfilePicture() { return ReadInt(kProfilePicture); }
void SetProfilePicture(int picture) { WriteInt(kProfilePicture, picture); }
bool ProfileStarted() { return ReadInt(kProfileStarted) != 0; }
void SetProfileStarted() { WriteInt(kProfileStarted, 1); }
std::string PlayerName() { return ReadString(kPlayerName); }
// Returns the name as stored so that a caller can show the fallback at once. Only a zero-length
// name is replaced; a single space is kept.
std::string SetPlayerName(std::string_view name) {
  const std::string stored = name.empty() ? std::string(kNoName) : std::string(name);
  WriteString(kPlayerName, stored);
  return stored;
}

}  // namespace StoredData
