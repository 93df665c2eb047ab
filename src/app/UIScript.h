#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Engine;
class HeadlessRunner;
}  // namespace engine

namespace app {

// A UI script: what a player does and what they should see, one step a line (docs/cli.md):
//   wait SECONDS | tap TARGET | type TEXT | key NAME | drag TARGET DX DY | autopilot on|off
//   expect scene NAME | expect text TEXT | expect pref KEY VALUE | expect value TARGET VALUE
//   shot FILE.png
// Words with spaces go in double quotes; a line starting with # is a comment.
struct UIScript {
  struct Step {
    int line = 0;
    std::string source;              // the line as written, for messages
    std::vector<std::string> words;  // the verb first, quotes taken off
  };

  std::string file;  // as named on the command line
  std::vector<Step> steps;

  // Nothing when the text is a valid script, else the problem as "FILE:LINE: ...".
  // `shots` says whether `shot` steps may appear (only a command that draws takes them).
  static std::optional<std::string> Parse(const std::string& file, const std::string& text, bool shots, UIScript& out);
  static std::optional<std::string> Load(const std::filesystem::path& file, bool shots, UIScript& out);
};

// Runs a script against the running engine, one headless frame at a time. Taps, drags and
// keys go in as a finger or a key would, through the engine's input and the UI's event
// system, and take effect in the frames that follow.
class UIScriptRunner {
 public:
  // Draws the current frame into this file; returns the problem, or nothing when written.
  using ShotFunction = std::function<std::optional<std::string>(const std::string& file)>;

  UIScriptRunner(engine::Engine& engine, engine::HeadlessRunner& runner) : engine_(engine), runner_(runner) {}

  void SetShot(ShotFunction shot) { shot_ = std::move(shot); }
  // While on, the AI drives the player's bus, whoever the race hands it to.
  void SetAutopilot(bool on);
  bool autopilot() const { return autopilot_; }

  // One frame, with the autopilot's hold on the player's bus.
  void Frame();
  void Frames(long long count);

  // Every step in order. Nothing when the script ran to its end, else what failed as
  // "FILE:LINE: STEP: what was found instead".
  std::optional<std::string> Run(const UIScript& script);

 private:
  std::optional<std::string> Do(const UIScript::Step& step);
  std::optional<std::string> Tap(const std::string& target);
  std::optional<std::string> Drag(const std::string& target, float dx, float dy);
  std::optional<std::string> Type(const std::string& text);
  std::optional<std::string> Key(const std::string& name);
  std::optional<std::string> ExpectScene(const std::string& name) const;
  std::optional<std::string> ExpectText(const std::string& text) const;
  std::optional<std::string> ExpectPref(const std::string& key, const std::string& value) const;
  std::optional<std::string> ExpectValue(const std::string& target, const std::string& value) const;
  void HoldPlayerBus();

  engine::Engine& engine_;
  engine::HeadlessRunner& runner_;
  ShotFunction shot_;
  bool autopilot_ = false;
};

}  // namespace app
