/*
 * Feeds arbitrary bytes to four loaders: three by way of a scratch folder, and the replay reader
 * straight from memory. The folder, the registered components and an in-memory preferences store
 * last for the process, while a Run gives scene and template inputs a fresh engine and empties
 * that store afterwards. Refused input returns 0 like any other; a failed round trip or two JSON
 * readers that disagree end the process, which is what a fuzzer reports.
 */
#include "FuzzTargets.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "GameComponents.h"
#include "engine/core/Engine.h"
#include "engine/core/LevelData.h"
#include "engine/core/LevelDataError.h"
#include "engine/core/Log.h"
#include "engine/core/PlainJson.h"
#include "engine/core/Resources.h"
#include "engine/prefs/Prefs.h"
#include "replay/ReplayFile.h"

namespace fuzz {
namespace {

namespace fs = std::filesystem;

// A scratch folder with a copy of the shipped assets, made once per process: inputs are
// written into it, never into the real assets.
struct Workspace {
  fs::path root;
  fs::path assets;
  std::unique_ptr<engine::Prefs> prefs;

  Workspace() {
    // The process id keeps fuzz processes that run side by side out of each other's folders; the
    // removal below clears what an earlier process with the same id left.
    root = fs::temp_directory_path() / ("omnibus-fuzz-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "store");
    assets = root / "assets";
    fs::copy(OMNIBUS_FUZZ_ASSETS, assets, fs::copy_options::recursive);
    fs::create_directories(assets / "resources" / "Fuzz");
    engine::Log::SetConsoleEnabled(false);
    RegisterGameComponents();
    prefs = engine::Prefs::OpenInMemory();
  }
  ~Workspace() {
    // The overload taking an error_code reports failure without throwing, as a destructor must not
    // let an exception out.
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }

  void Write(const fs::path& file, const uint8_t* data, size_t size) const {
    std::ofstream(file, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                 static_cast<std::streamsize>(size));
  }
};

Workspace& Shared() {
  static Workspace workspace;
  return workspace;
}

// An engine of its own for each input, so no cache carries one input's state into the next.
struct Run {
  Run() : engine(Shared().assets) { engine::Prefs::SetCurrent(Shared().prefs.get()); }
  ~Run() {
    // This body runs before the engine member is destroyed, so the engine goes down with the
    // current store already reset.
    engine::Prefs::SetCurrent(nullptr);
    Shared().prefs->DeleteAll();
  }
  engine::Engine engine;
};

}  // namespace

int LevelData(const uint8_t* data, size_t size) {
  // The quick JSON path may take only what the full parser builds the very same way.
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (nlohmann::json quick; engine::ReadPlainJson(text, quick, 512)) {
    const nlohmann::json full = nlohmann::json::parse(text, nullptr, false);
    // Comparing the dumps is stricter than comparing values: nlohmann treats 1 and 1.0 as equal,
    // but they print differently.
    if (full.is_discarded() || full.dump() != quick.dump()) std::abort();
  }
  Workspace& workspace = Shared();
  const fs::path file = workspace.root / "Fuzz.json";
  workspace.Write(file, data, size);
  Run run;
  // Only LevelDataError counts as a refusal; another exception type leaves the function and shows
  // up as a finding.
  try {
    engine::LevelData::LoadScene(run.engine.NewScene("Fuzz"), file);
    run.engine.Frame(0.02f);
  } catch (const engine::LevelDataError&) {
  }
  return 0;
}

int Template(const uint8_t* data, size_t size) {
  Workspace& workspace = Shared();
  workspace.Write(workspace.assets / "resources" / "Fuzz" / "Template.json", data, size);
  Run run;
  std::string error;
  if (auto original = engine::Template::LoadOrError("Fuzz/Template", error)) {
    if (run.engine.scene().Instantiate(*original)) run.engine.Frame(0.02f);
  }
  return 0;
}

int Store(const uint8_t* data, size_t size) {
  Workspace& workspace = Shared();
  const fs::path folder = workspace.root / "store";
  // Emptied for each input, so nothing the previous store left beside prefs.db is opened together
  // with the new bytes.
  fs::remove_all(folder);
  fs::create_directories(folder);
  const fs::path file = folder / "prefs.db";
  workspace.Write(file, data, size);
  if (auto prefs = engine::Prefs::Open(file)) {
    // Entries are read as text whatever type they were stored with.
    for (const auto& entry : prefs->Entries()) prefs->GetString(entry.key);
    prefs->GetInt("Laps");
    prefs->SetInt("Laps", 3);
    prefs->SetFloat("Volume", 0.5f);
    prefs->SetString("uname", "Fuzz");
    prefs->DeleteKey("Laps");
  }
  return 0;
}

int Replay(const uint8_t* data, size_t size) {
  std::string error;
  if (auto replay = ReplayFile::FromBytes(std::span<const uint8_t>(data, size), error)) {
    const std::vector<uint8_t> again = replay->ToBytes();
    if (!ReplayFile::FromBytes(again, error)) __builtin_trap();  // what was read must write back readably
  }
  return 0;
}

}  // namespace fuzz
