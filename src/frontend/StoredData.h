#pragma once

#include <optional>
#include <string>
#include <string_view>

// What the front end keeps in the preferences store between runs: the coins, the buses owned,
// the choices handed to the race, the levels open per mode, the profile and the two volume
// sliders. Every screen reads and writes these keys here, so each key's type, the value an
// absent key reads as and the range a screen repairs it to live in one place.
//
// Each call reads or writes the store at once (nothing is cached, so coins added by any screen
// show on the next read). With no store open, reads give the absent values and writes are lost.
namespace StoredData {

// ---- keys ----------------------------------------------------------------------------------------
inline constexpr const char* kCoins = "Total_Currency";       // int, 0
inline constexpr const char* kShownBus = "MyPlayers";         // int, 0, kept in 0..kLastBus
inline constexpr const char* kPriceIndex = "PlayerPrice";     // int, 0, kept in 0..kLastBus
inline constexpr const char* kLastBought = "Buyed";           // int, 0
inline constexpr const char* kPlayerVehicle = "PlayerVehicle";  // string, absent: the race keeps its own
inline constexpr const char* kRaceType = "RaceType";          // string, absent: the race keeps its own
inline constexpr const char* kAiDifficulty = "AiDifficulty";  // string, absent: the race keeps its own
inline constexpr const char* kOpponents = "Opponents";        // int, absent: the race keeps its own
inline constexpr const char* kLaps = "Laps";                  // int, absent: the race keeps its own
inline constexpr const char* kVexaLevels = "Vexa_Levels";     // int, 0
inline constexpr const char* kMusic = "music";                // float, 1
inline constexpr const char* kSound = "sound";                // float, 1
inline constexpr const char* kProfilePicture = "muser";       // int, 0
inline constexpr const char* kProfileStarted = "f";           // int, 0 until the main menu first opens
inline constexpr const char* kPlayerName = "uname";           // string, ""

inline constexpr int kBusCount = 5;  // buses 0..4; bus 0 is everyone's from the start
inline constexpr int kLastBus = kBusCount - 1;
inline constexpr int kModeCount = 7;  // Circuit .. Drift, in the mode screen's order
inline constexpr int kLevelsPerMode = 12;
inline constexpr const char* kNoName = "No Name";

// "car" + bus index (1 and up): 1 when that bus is owned.
std::string BusKey(int bus);
// "Mission" + mode number (mode 0, Circuit, is "Mission1").
std::string MissionKey(int mode);

// ---- coins ---------------------------------------------------------------------------------------
int Coins();
void SetCoins(int coins);
// Adds (or with a negative amount takes) coins; the sum stops at the int range instead of wrapping.
void AddCoins(int amount);

// ---- buses ---------------------------------------------------------------------------------------
// Bus 0 always; bus i when "car" + i holds exactly 1.
bool BusOwned(int bus);
void SetBusOwned(int bus);
int LastBought();
void SetLastBought(int bus);
// The bus shown on the bus screen and its price index, each clamped into 0..kLastBus as the
// screen stores them.
int ShownBus();
void SetShownBus(int bus);
int PriceIndex();
void SetPriceIndex(int index);
// Stores both indices back clamped into 0..kLastBus.
void ClampBusIndices();

// ---- the next race --------------------------------------------------------------------------------
void SetPlayerVehicle(std::string_view name);
// The vehicle the player races with, "" when none was chosen.
std::string PlayerVehicle();
void SetRaceType(std::string_view type);
void SetAiDifficulty(std::string_view difficulty);
void SetOpponents(int opponents);
void SetLaps(int laps);
std::string RaceType();
// The race settings as stored, or nothing when the key is absent (the race keeps its own).
std::optional<int> Opponents();
std::optional<int> Laps();
std::optional<std::string> AiDifficulty();

// ---- levels --------------------------------------------------------------------------------------
// The open levels of a mode as stored (0 when absent).
int OpenLevels(int mode);
void SetOpenLevels(int mode, int levels);
// Repairs the mode's counter into 1..kLevelsPerMode in the store and returns it.
int ClampOpenLevels(int mode);
void SetVexaLevels(int value);

// ---- volumes -------------------------------------------------------------------------------------
// Both read full volume until a slider is first moved, on every screen. (Only the main menu
// read "sound" with a default of 1; the other screens went silent until the slider was touched.)
float MusicVolume();
void SetMusicVolume(float volume);
float SoundVolume();
void SetSoundVolume(float volume);

// ---- profile -------------------------------------------------------------------------------------
int ProfilePicture();
void SetProfilePicture(int picture);
bool ProfileStarted();
void SetProfileStarted();
std::string PlayerName();
// Stores the name, or kNoName for an empty one; returns what was stored.
std::string SetPlayerName(std::string_view name);

}  // namespace StoredData
