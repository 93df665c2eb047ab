#include "app/GameSession.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "GameComponents.h"
#include "engine/core/Random.h"

namespace app {

std::filesystem::path DefaultAssets() {
  if (const char* env = std::getenv("OMNIBUS_ASSETS"); env && *env) return env;
  return OMNIBUS_DEFAULT_ASSETS;
}

std::unique_ptr<GameSession> GameSession::Start(const Settings& settings) {
  std::unique_ptr<GameSession> session(new GameSession());
  RegisterGameComponents();

  const std::filesystem::path prefsFile = settings.prefsFile ? *settings.prefsFile : engine::Prefs::DefaultPath();
  session->prefs_ = settings.prefsInMemory && !settings.prefsFile ? engine::Prefs::OpenInMemory()
                                                                   : engine::Prefs::Open(prefsFile);
  if (!session->prefs_) {
    std::fprintf(stderr, "omnibus: cannot open the preferences store '%s'\n", prefsFile.string().c_str());
    return nullptr;
  }
  engine::Prefs::SetCurrent(session->prefs_.get());

  session->seed_ = settings.seed ? *settings.seed
                                 : static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  engine::Random::Global().Seed(session->seed_);
  session->engine_ = std::make_unique<engine::Engine>(settings.assets);
  return session;
}

GameSession::~GameSession() {
  engine_.reset();
  engine::Prefs::SetCurrent(nullptr);
}

}  // namespace app
