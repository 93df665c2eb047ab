/*
 * Sets up and tears down one run of the game: preferences, random seed, collision cache folder and
 * engine. Start builds them in that order and returns null when a step fails, leaving the
 * half-built session to its destructor. The preferences store is owned by the session but reached
 * globally through Prefs::SetCurrent, so it has to outlive the engine.
 */
#include "app/GameSession.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "GameComponents.h"
#include "app/Options.h"
#include "engine/core/LevelDataError.h"
#include "engine/core/Random.h"
#include "engine/physics/Physics.h"

namespace app {

std::filesystem::path DefaultAssets() {
  // An empty variable counts as unset.
  if (const char* env = std::getenv("OMNIBUS_ASSETS"); env && *env) return env;
  return OMNIBUS_DEFAULT_ASSETS;
}

GameSession::Settings GameSession::Settings::FromOptions(const Options& options, std::optional<long long> seed) {
  Settings settings;
  settings.assets = options.Value("assets").value_or(DefaultAssets().string());
  // Left unset when the option is missing, since a named file overrules prefsInMemory in Start.
  if (auto prefs = options.Value("prefs")) settings.prefsFile = *prefs;
  if (seed) settings.seed = static_cast<uint64_t>(*seed);
  return settings;
}

namespace {

// $XDG_CACHE_HOME/omnibus/collision, else $HOME/.cache/omnibus/collision: what is kept there
// only saves time and is made again when removed.
std::filesystem::path MeshTreeFolder() {
  const char* cacheHome = std::getenv("XDG_CACHE_HOME");
  // A relative path is passed over in favour of HOME.
  if (cacheHome && std::filesystem::path(cacheHome).is_absolute()) return std::filesystem::path(cacheHome) / "omnibus" / "collision";
  const char* home = std::getenv("HOME");
  if (home && *home) return std::filesystem::path(home) / ".cache" / "omnibus" / "collision";
  return {};
}

// Entries are copied by type, because each value arrives as text and must be stored back as what
// it was.
std::unique_ptr<engine::Prefs> CopyInMemory(const engine::Prefs& original) {
  auto copy = engine::Prefs::OpenInMemory();
  if (!copy) return nullptr;
  using Type = engine::Prefs::Type;
  for (const engine::Prefs::Entry& entry : original.Entries()) {
    switch (entry.type) {
      case Type::Int: copy->SetInt(entry.key, std::stoi(entry.value)); break;
      // Written with enough digits to read back exactly.
      case Type::Float: copy->SetFloat(entry.key, std::strtof(entry.value.c_str(), nullptr)); break;
      case Type::String: copy->SetString(entry.key, entry.value); break;
    }
  }
  return copy;
}

}  // namespace

std::unique_ptr<GameSession> GameSession::Start(const Settings& settings) {
  std::unique_ptr<GameSession> session(new GameSession());
  RegisterGameComponents();

  const std::filesystem::path prefsFile = settings.prefsFile ? *settings.prefsFile : engine::Prefs::DefaultPath();
  // Memory is used only when no file was named.
  session->prefs_ = settings.prefsInMemory && !settings.prefsFile ? engine::Prefs::OpenInMemory()
                                                                   : engine::Prefs::Open(prefsFile);
  if (!session->prefs_) {
    std::fprintf(stderr, "omnibus: cannot open the preferences store '%s'\n", prefsFile.string().c_str());
    return nullptr;
  }
  if (settings.readOnlyPrefsAsCopy && session->prefs_->IsReadOnly()) {
    // The copy replaces the read-only store before SetCurrent, so the global pointer never refers
    // to the store dropped here.
    session->prefs_ = CopyInMemory(*session->prefs_);
    if (!session->prefs_) return nullptr;
    std::fprintf(stderr, "omnibus: the preferences store '%s' is read-only: this run uses a copy, and keeps nothing\n",
                 prefsFile.string().c_str());
  }
  engine::Prefs::SetCurrent(session->prefs_.get());

  // A given seed makes the random draws repeatable; otherwise the clock supplies one. Either way
  // it is kept in the session.
  session->seed_ = settings.seed ? *settings.seed
                                 : static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  // Seeded before the engine is built, so draws made during loading follow the seed too.
  engine::Random::Global().Seed(session->seed_);
  engine::Physics::SetMeshTreeFolder(MeshTreeFolder());
  std::error_code ignored;
  // The error code overload does not throw: a path that cannot be examined is reported like a
  // missing folder.
  if (!std::filesystem::is_directory(settings.assets, ignored)) {
    std::fprintf(stderr, "omnibus: no assets folder at '%s'\n", settings.assets.string().c_str());
    return nullptr;
  }
  // Only faulty level data becomes a message and a null result; other exceptions pass through.
  try {
    session->engine_ = std::make_unique<engine::Engine>(settings.assets);
  } catch (const engine::LevelDataError& e) {
    std::fprintf(stderr, "omnibus: %s\n", e.what());
    return nullptr;
  }
  return session;
}

GameSession::~GameSession() {
  // The engine goes first, while the preferences are still current; then the global pointer is
  // cleared before the store itself is destroyed.
  engine_.reset();
  engine::Prefs::SetCurrent(nullptr);
}

}  // namespace app
