#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Reflection.h"

// The race rewards' own currency, kept under the stored int "Currency" (separate from the
// app's coins). Used only through its static members; every change is stored at once.
class PlayerData : public engine::Component {
 public:
  static inline int startingCurrency = 100000;
  static inline int currency = 0;

  static void LoadCurrency();
  static void SaveCurrency();
  static void AddCurrency(int amount);
  static void DeductCurrency(int amount);
  static void ClearData();
  static void Unlock(const std::string& name);
  // The player's display name, the stored "uname"; "No Name" until the profile has stored one.
  static std::string PlayerName();
  static constexpr const char* kNoName = "No Name";

  static void Describe(engine::TypeBuilder<PlayerData>& type);
};
