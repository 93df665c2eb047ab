/*
 * Keeps a static balance in step with one integer in the current preferences store. Adding starts
 * from the stored value, while deducting starts from the one in memory, so a deduction counts on
 * LoadCurrency having run. Without a store the balance changes in memory only.
 */
#include "race/PlayerData.h"

#include <cstdint>

#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"

namespace {
constexpr const char* kCurrencyKey = "Currency";
}

// A profile without the key gets the starting balance through ClearData, which also stores it, so
// the next load finds a key.
void PlayerData::LoadCurrency() {
  const engine::Prefs* prefs = engine::Prefs::Current();
  if (!prefs || !prefs->HasKey(kCurrencyKey)) {
    ClearData();
    return;
  }
  currency = prefs->GetInt(kCurrencyKey);
}

void PlayerData::SaveCurrency() {
  if (engine::Prefs* prefs = engine::Prefs::Current()) prefs->SetInt(kCurrencyKey, currency);
}

void PlayerData::AddCurrency(int amount) {
  const engine::Prefs* prefs = engine::Prefs::Current();
  // A reward may be paid before anything has loaded the balance. With 5000 stored, `currency`
  // still 0 and 300 to add, the result is 5300, not 300.
  const int stored = prefs && prefs->HasKey(kCurrencyKey) ? prefs->GetInt(kCurrencyKey) : currency;
  // Wrapping past the int range would turn a big balance negative; it stops at the limit.
  const long long sum = static_cast<long long>(stored) + amount;
  currency = sum > INT32_MAX ? INT32_MAX : (sum < INT32_MIN ? INT32_MIN : static_cast<int>(sum));
  SaveCurrency();
}

void PlayerData::DeductCurrency(int amount) {
  if (currency > 0) {
    const long long rest = static_cast<long long>(currency) - amount;
    currency = rest < INT32_MIN ? INT32_MIN : (rest > INT32_MAX ? INT32_MAX : static_cast<int>(rest));
  }
  SaveCurrency();
}

void PlayerData::ClearData() {
  currency = startingCurrency;
  SaveCurrency();
  engine::Log::Info("Player data has been reset.");
}

void PlayerData::Unlock(const std::string& name) {
  // CalculateRaceRewards in the race manager tests for the key, not for its value.
  if (engine::Prefs* prefs = engine::Prefs::Current()) prefs->SetInt(name, 1);
}

std::string PlayerData::PlayerName() {
  const engine::Prefs* prefs = engine::Prefs::Current();
  // A stored name counts even when empty: only a profile that never stored one is nameless.
  if (!prefs || !prefs->HasKey("uname")) return kNoName;
  return prefs->GetString("uname");
}

void PlayerData::Describe(engine::TypeBuilder<PlayerData>& /*type*/) {}
