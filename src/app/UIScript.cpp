/*
 * Parses a line-based script into checked steps, then plays those steps against a running engine.
 * Parsing checks each step's words against its verb's form, which is why the runner can
 * dereference converted numbers and key names without testing them again. Problems travel as an
 * optional string: nothing means success, a text says what went wrong, and the first one ends the
 * parse or the run. Steps that act hand over their input and then run frames so that the game can
 * respond, while the expect steps read the present state and run none.
 */
#include "app/UIScript.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "engine/core/Engine.h"
#include "engine/core/HeadlessRunner.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/input/KeyCode.h"
#include "engine/input/ScriptedInput.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UILayout.h"
#include "engine/ui/UIQuery.h"
#include "input/PlayerControl.h"
#include "race/Statistics.h"

namespace app {
namespace {

// The finger a script presses with: far above any a player's hand would use.
constexpr int kScriptFinger = 9;
// A drag moves in this many frames from press to release.
constexpr int kDragFrames = 10;
// At most this many texts are named when an expected one is not on screen.
constexpr size_t kTextsNamed = 24;

// The whole word must be used up, so "1.5s" is refused because strtod stops at the s. An empty
// word also leaves end at a null character, hence its own test. errno is cleared first because
// strtod sets it only on a range error, and a stale ERANGE would reject a good number. strtod
// accepts "inf" and "nan" too, and the finite test turns those away.
std::optional<double> Number(const std::string& word) {
  errno = 0;
  char* end = nullptr;
  const double value = std::strtod(word.c_str(), &end);
  if (word.empty() || *end != '\0' || errno == ERANGE || !std::isfinite(value)) return std::nullopt;
  return value;
}

// Works as Number does, but in base 10 and without fractions: "12" passes, "12.0" stops at the dot
// and is refused, and a value too large for long long is caught through ERANGE.
std::optional<long long> WholeNumber(const std::string& word) {
  errno = 0;
  char* end = nullptr;
  const long long value = std::strtoll(word.c_str(), &end, 10);
  if (word.empty() || *end != '\0' || errno == ERANGE) return std::nullopt;
  return value;
}

// The match is exact, including case. An entry for None is passed over, so naming it in a script
// fails like an unknown name.
std::optional<engine::KeyCode> KeyNamed(const std::string& name) {
  for (const auto& [keyName, key] : engine::KeyCodeNames()) {
    if (keyName == name && key != engine::KeyCode::None) return key;
  }
  return std::nullopt;
}

// The editing keys a focused text field takes from the keyboard.
std::optional<engine::ui::EditKey> EditKeyOf(engine::KeyCode key) {
  using engine::KeyCode;
  using engine::ui::EditKey;
  // Both enter keys map to the same edit. A key outside this list gives nothing, and Key then
  // sends it to the game's input alone.
  switch (key) {
    case KeyCode::Backspace: return EditKey::Backspace;
    case KeyCode::Delete: return EditKey::Delete;
    case KeyCode::LeftArrow: return EditKey::Left;
    case KeyCode::RightArrow: return EditKey::Right;
    case KeyCode::Home: return EditKey::Home;
    case KeyCode::End: return EditKey::End;
    case KeyCode::Return:
    case KeyCode::KeypadEnter: return EditKey::Enter;
    default: return std::nullopt;
  }
}

// Splits a line into words; "double quoted" words keep their spaces, \" and \\ inside them.
std::optional<std::string> Words(const std::string& line, std::vector<std::string>& out) {
  size_t k = 0;
  while (k < line.size()) {
    // The cast is needed because isspace is undefined for negative values, which the bytes of
    // non-ASCII text can be where char is signed.
    if (std::isspace(static_cast<unsigned char>(line[k]))) {
      ++k;
      continue;
    }
    std::string word;
    // A quote opens a quoted word only at the word's start; in ab"c it is an ordinary character.
    // An empty pair of quotes gives an empty word that still counts as an argument.
    if (line[k] == '"') {
      ++k;
      bool closed = false;
      while (k < line.size()) {
        const char c = line[k++];
        if (c == '"') {
          closed = true;
          break;
        }
        // A backslash escapes only a quote or another backslash. Before anything else it stays in
        // the word, so "a\n" keeps both the backslash and the n.
        if (c == '\\' && k < line.size() && (line[k] == '"' || line[k] == '\\')) {
          word += line[k++];
        } else {
          word += c;
        }
      }
      if (!closed) return "a quote is not closed";
      // Refuses input such as "ab"cd, which could otherwise be read as either one word or two.
      if (k < line.size() && !std::isspace(static_cast<unsigned char>(line[k]))) return "a word runs on after its quote";
    } else {
      while (k < line.size() && !std::isspace(static_cast<unsigned char>(line[k]))) word += line[k++];
    }
    out.push_back(std::move(word));
  }
  return std::nullopt;
}

// What is wrong with the step's words, or nothing.
std::optional<std::string> CheckStep(const std::vector<std::string>& w, bool shots) {
  // The list must hold at least the verb, since w[0] is read without a test.
  const std::string& verb = w[0];
  const size_t n = w.size() - 1;
  // The text leaves out the verb because Parse puts it in front, giving for example "tap takes
  // TARGET ...".
  auto count = [&](size_t wanted, const char* form) -> std::optional<std::string> {
    if (n != wanted) return std::string("takes ") + form;
    return std::nullopt;
  };
  if (verb == "wait") {
    if (auto p = count(1, "SECONDS")) return p;
    const auto seconds = Number(w[1]);
    // Zero is allowed. The lower bound also keeps the frame count that Do works out from going
    // negative.
    if (!seconds || *seconds < 0 || *seconds > 24 * 3600) return "SECONDS must be a number from 0 to 86400, not '" + w[1] + "'";
    return std::nullopt;
  }
  if (verb == "tap") return count(1, "TARGET (an object path or the text it shows)");
  if (verb == "type") return count(1, "TEXT");
  if (verb == "key") {
    if (auto p = count(1, "NAME")) return p;
    // UIScriptRunner::Key dereferences the same lookup unchecked and depends on this refusal.
    if (!KeyNamed(w[1])) return "no key named '" + w[1] + "' (names as in level data: Escape, Return, A, LeftArrow, ...)";
    return std::nullopt;
  }
  if (verb == "drag") {
    if (auto p = count(3, "TARGET DX DY")) return p;
    // Negative distances are allowed. Do converts these two words again and dereferences the
    // results, so both must be proved numbers here.
    if (!Number(w[2]) || !Number(w[3])) return "DX and DY must be numbers, not '" + w[2] + "' '" + w[3] + "'";
    return std::nullopt;
  }
  if (verb == "autopilot") {
    if (n != 1 || (w[1] != "on" && w[1] != "off")) return "takes on or off";
    return std::nullopt;
  }
  if (verb == "expect") {
    // The problem starts with the kind of expectation, so that with the verb in front it reads
    // "expect scene takes NAME". The optional is spelled out because nullopt and a string literal
    // have no common type for the conditional.
    if (n >= 1 && w[1] == "scene") return n == 2 ? std::nullopt : std::optional<std::string>("scene takes NAME");
    if (n >= 1 && w[1] == "text") return n == 2 ? std::nullopt : std::optional<std::string>("text takes TEXT");
    if (n >= 1 && w[1] == "pref") return n == 3 ? std::nullopt : std::optional<std::string>("pref takes KEY VALUE");
    if (n >= 1 && w[1] == "value") return n == 3 ? std::nullopt : std::optional<std::string>("value takes TARGET VALUE");
    return "takes scene NAME, text TEXT, pref KEY VALUE or value TARGET VALUE";
  }
  if (verb == "shot") {
    // Refused while parsing, so a script with a shot step fails before its first step has run.
    if (!shots) return "works only in omnibus screenshot";
    if (auto p = count(1, "FILE.png")) return p;
    if (!w[1].ends_with(".png")) return "FILE must end in .png, not '" + w[1] + "'";
    return std::nullopt;
  }
  // Parse recognises this problem by its opening words and leaves the verb off in front, so the
  // two texts must change together.
  return "unknown step '" + verb + "' (wait, tap, type, key, drag, autopilot, expect, shot)";
}

// Quotes inside the text are not escaped; the result is meant for messages, not for reading back
// as a script.
std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

float ScreenWidth() { return static_cast<float>(engine::Screen::width()); }
float ScreenHeight() { return static_cast<float>(engine::Screen::height()); }

// Null is accepted because Locate passes on whatever handler lies at a point, and there may be
// none.
std::string NameOf(const engine::SceneObject* object) { return object ? "'" + object->Path() + "'" : "nothing"; }

// What the player sees, for a message about what is not there.
std::string TextsOnScreen(const engine::Scene& scene) {
  const auto shown = engine::ui::UIQuery::VisibleTexts(scene, ScreenWidth(), ScreenHeight());
  if (shown.empty()) return "no text on screen";
  std::string list = "on screen:";
  // With 30 texts showing, the first 24 are named and the list ends in "... (30 in all)".
  for (size_t k = 0; k < shown.size() && k < kTextsNamed; ++k) {
    std::string text = shown[k].text;
    for (char& c : text) {
      // Keeps the message on one line when a text spans several.
      if (c == '\n') c = ' ';
    }
    list += (k ? ", " : " ") + Quoted(text);
  }
  if (shown.size() > kTextsNamed) list += ", ... (" + std::to_string(shown.size()) + " in all)";
  return list;
}

// A rect at x 100 with width 40 gives 120.
engine::Vec2 Centre(const engine::ui::Rect& r) { return {r.x + r.width / 2, r.y + r.height / 2}; }

}  // namespace

// Stops at the first bad line and leaves the steps before it in out, so out is complete only when
// nothing is returned. A text of blank lines and comments is valid and gives no steps.
std::optional<std::string> UIScript::Parse(const std::string& file, const std::string& text, bool shots, UIScript& out) {
  out.file = file;
  out.steps.clear();
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    // Blank and comment lines are counted too, so that the number in a message matches the line in
    // the file.
    ++number;
    // getline splits at the newline only and leaves the carriage return of a Windows line ending
    // behind.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t first = line.find_first_not_of(" \t");
    // A # marks a comment only as the first character after the indent; further along it is part
    // of a word.
    if (first == std::string::npos || line[first] == '#') continue;
    Step step{number, line.substr(first), {}};
    const std::string where = file + ":" + std::to_string(number) + ": ";
    if (auto problem = Words(line, step.words)) return where + *problem;
    if (auto problem = CheckStep(step.words, shots)) {
      // Gives "a.txt:3: wait takes SECONDS" for a bad argument, but "a.txt:3: unknown step 'jump'
      // ..." without the verb repeated in front.
      return where + (problem->starts_with("unknown step") ? *problem : step.words[0] + " " + *problem);
    }
    out.steps.push_back(std::move(step));
  }
  return std::nullopt;
}

// When the file cannot be read, out is left as it was and the problem carries no line number.
std::optional<std::string> UIScript::Load(const std::filesystem::path& file, bool shots, UIScript& out) {
  const auto text = engine::ReadFile(file);
  if (!text) return "cannot read the script '" + file.string() + "'";
  return Parse(file.string(), *text, shots, out);
}

// Switching on takes the bus at once instead of after the next frame. Switching off gives every
// racer tagged Player back to the player, and the closing call then returns without doing
// anything.
void UIScriptRunner::SetAutopilot(bool on) {
  autopilot_ = on;
  if (!on) {
    for (Statistics* racer : engine_.scene().FindComponents<Statistics>()) {
      if (racer->object().CompareTag("Player")) racer->PlayerMode();
    }
  }
  HoldPlayerBus();
}

// The race hands the player's bus back to the player at moments of its own (the start, a
// respawn); while the autopilot is on the AI takes it again.
void UIScriptRunner::HoldPlayerBus() {
  if (!autopilot_) return;
  for (Statistics* racer : engine_.scene().FindComponents<Statistics>()) {
    if (!racer->object().CompareTag("Player")) continue;
    const PlayerControl* player = racer->GetComponent<PlayerControl>();
    // An enabled PlayerControl is the sign that the player has the bus. Testing it means AIMode is
    // called only when the bus has to be taken, not on every frame.
    if (player && player->enabled()) racer->AIMode();
  }
}

// The hold comes after the frame because the race may hand the bus back during it; this way the AI
// has the bus again before the next frame begins.
void UIScriptRunner::Frame() {
  runner_.RunFrames(1);
  HoldPlayerBus();
}

// A count of zero or less runs nothing, and a request to quit ends the loop early.
void UIScriptRunner::Frames(long long count) {
  for (long long k = 0; k < count && !engine_.quitRequested(); ++k) Frame();
}

// The quit test comes before each step, so a game that quits during a step is reported against the
// step that follows. After the last step there is no further test.
std::optional<std::string> UIScriptRunner::Run(const UIScript& script) {
  for (const UIScript::Step& step : script.steps) {
    if (engine_.quitRequested()) return script.file + ":" + std::to_string(step.line) + ": " + step.source + ": the game quit";
    if (auto problem = Do(step)) return script.file + ":" + std::to_string(step.line) + ": " + step.source + ": " + *problem;
  }
  return std::nullopt;
}

// Expects a step that passed CheckStep: words are indexed and numbers dereferenced here without a
// check.
std::optional<std::string> UIScriptRunner::Do(const UIScript::Step& step) {
  const auto& w = step.words;
  const std::string& verb = w[0];
  if (verb == "wait") {
    // Rounds to the nearest whole frame. At a frame time of 0.02, "wait 1.5" runs 75 frames and
    // "wait 0.005" runs none.
    Frames(std::llround(*Number(w[1]) / runner_.frameTime()));
    return std::nullopt;
  }
  if (verb == "tap") return Tap(w[1]);
  if (verb == "drag") return Drag(w[1], static_cast<float>(*Number(w[2])), static_cast<float>(*Number(w[3])));
  if (verb == "type") return Type(w[1]);
  if (verb == "key") return Key(w[1]);
  if (verb == "autopilot") {
    SetAutopilot(w[1] == "on");
    return std::nullopt;
  }
  if (verb == "expect") {
    if (w[1] == "scene") return ExpectScene(w[2]);
    if (w[1] == "text") return ExpectText(w[2]);
    if (w[1] == "value") return ExpectValue(w[2], w[3]);
    // Only pref is left here, as CheckStep lets through just the four kinds.
    return ExpectPref(w[2], w[3]);
  }
  if (verb == "shot") {
    // Calling an empty std::function would throw, so an unset shot function becomes an ordinary
    // problem.
    if (!shot_) return "no picture can be drawn in this command";
    return shot_(w[1]);
  }
  return "unknown step";
}

namespace {

// Filled in by Locate only when it succeeds; until then the element is null.
struct PressPoint {
  engine::SceneObject* element = nullptr;
  engine::Vec2 point{0, 0};
  float scale = 1;  // screen pixels per canvas unit
};

// Where a finger presses the target, after checking that a press there reaches it: an object
// path first, else the topmost text that reads the target and takes taps.
std::optional<std::string> Locate(const engine::Scene& scene, const std::string& target, PressPoint& out) {
  using engine::ui::UIQuery;
  const float w = ScreenWidth(), h = ScreenHeight();
  engine::ui::EventSystem* events = engine::ui::EventSystem::instance;
  if (!events) return "the scene has no UI event system";
  // Compares handlers, not elements: a text whose taps another object handles passes as long as
  // the press point reaches that same object. out is written only after every check has passed.
  auto pressable = [&](engine::SceneObject* element, const engine::ui::Rect& rect) -> std::optional<std::string> {
    engine::SceneObject* handler = engine::ui::EventSystem::HandlerFor(element);
    if (!handler) return NameOf(element) + " takes no taps";
    const engine::Vec2 point = Centre(UIQuery::OnScreen(rect, w, h));
    engine::SceneObject* hit = events->HandlerAt(point);
    if (hit != handler) return NameOf(element) + " is covered by " + NameOf(hit);
    const engine::ui::Canvas* canvas = engine::ui::UILayout::CanvasOf(*element);
    // Without a canvas the scale is 1, and a drag's distances then count as screen pixels.
    out = {element, point, canvas ? canvas->ScaleFactor(w, h) : 1.0f};
    return std::nullopt;
  };
  // A path that matches settles the search. If that object is hidden or covered, its problem is
  // returned and no text of the same wording is tried.
  if (engine::SceneObject* byPath = scene.FindPath(target)) {
    const auto rect = UIQuery::VisibleRect(scene, *byPath, w, h);
    if (!rect) return NameOf(byPath) + " is not on screen";
    return pressable(byPath, *rect);
  }
  std::optional<std::string> firstProblem;
  const auto shown = UIQuery::VisibleTexts(scene, w, h);
  // Runs backwards to try the topmost text first. A match that cannot be pressed does not end the
  // search, since another with the same wording may be free.
  for (auto it = shown.rbegin(); it != shown.rend(); ++it) {
    if (!UIQuery::Reads(it->text, target)) continue;
    auto problem = pressable(it->object, it->screen);
    if (!problem) return std::nullopt;
    // Keeps the problem of the topmost match, to be reported if no lower one can be pressed
    // either.
    if (!firstProblem) firstProblem = problem;
  }
  if (firstProblem) return "the text " + Quoted(target) + ": " + *firstProblem;
  return "no object path or text " + Quoted(target) + " in scene '" + scene.name() + "'; " + TextsOnScreen(scene);
}

}  // namespace

// The frame between press and release lets the UI see the finger down; without it both would fall
// into the same frame. The second frame lets the release take effect before the next step.
std::optional<std::string> UIScriptRunner::Tap(const std::string& target) {
  PressPoint press;
  if (auto problem = Locate(engine_.scene(), target, press)) return problem;
  engine::ScriptedInput::BeginTouch(kScriptFinger, press.point);
  Frame();
  engine::ScriptedInput::EndTouch(kScriptFinger);
  Frame();
  return std::nullopt;
}

std::optional<std::string> UIScriptRunner::Drag(const std::string& target, float dx, float dy) {
  PressPoint press;
  if (auto problem = Locate(engine_.scene(), target, press)) return problem;
  // The script gives distances in canvas units, touches are in pixels: at a scale of 2, a DX of 50
  // moves the finger 100 pixels, 10 in each of the ten moving frames.
  const engine::Vec2 move{dx * press.scale, dy * press.scale};
  engine::ScriptedInput::BeginTouch(kScriptFinger, press.point);
  Frame();
  for (int k = 1; k <= kDragFrames; ++k) {
    // Each position is measured from the press point, not from the one before, so rounding does
    // not build up and the last move, at a fraction of exactly 1, covers the full distance.
    engine::ScriptedInput::MoveTouch(kScriptFinger, press.point + move * (static_cast<float>(k) / kDragFrames));
    Frame();
  }
  engine::ScriptedInput::EndTouch(kScriptFinger);
  Frame();
  return std::nullopt;
}

std::optional<std::string> UIScriptRunner::Type(const std::string& text) {
  engine::ui::EventSystem* events = engine::ui::EventSystem::instance;
  engine::ui::InputField* field = events ? events->focusedField() : nullptr;
  // A missing event system, no field, and a field that has lost its focus all give the same
  // problem.
  if (!field || !field->focused()) return "no text field is being edited (tap one first)";
  events->TypeText(text);
  Frame();
  return std::nullopt;
}

std::optional<std::string> UIScriptRunner::Key(const std::string& name) {
  // Dereferenced without a test because CheckStep has already refused unknown names.
  const engine::KeyCode key = *KeyNamed(name);
  // The window hands editing keys to the field being edited as well as to the game.
  if (auto edit = EditKeyOf(key)) {
    // Both routes are fed before the one frame below, so the field and the game get the key
    // together.
    if (engine::ui::EventSystem* events = engine::ui::EventSystem::instance) events->PressKey(*edit);
  }
  engine::ScriptedInput::TapKey(key);
  Frame();
  return std::nullopt;
}

std::optional<std::string> UIScriptRunner::ExpectScene(const std::string& name) const {
  const std::string& active = engine_.scene().name();
  if (active == name) return std::nullopt;
  return "the scene is '" + active + "'";
}

// The text only has to be visible, not open to taps. No frame is run, so this sees the screen as
// the step before left it.
std::optional<std::string> UIScriptRunner::ExpectText(const std::string& text) const {
  if (engine::ui::UIQuery::FindText(engine_.scene(), text, ScreenWidth(), ScreenHeight())) return std::nullopt;
  return "not on screen in scene '" + engine_.scene().name() + "'; " + TextsOnScreen(engine_.scene());
}

// A control's value as the player sees it: a slider's or scroll bar's number, a toggle's on or
// off, a drop-down's chosen entry, a text field's text.
std::optional<std::string> UIScriptRunner::ExpectValue(const std::string& target, const std::string& value) const {
  // A path wins over a text. A text stands for the object that handles its taps, so a toggle can
  // be named by its label. Unlike in Locate, an object found by path is not tested for being on
  // screen.
  engine::SceneObject* object = engine_.scene().FindPath(target);
  if (!object) {
    if (engine::SceneObject* text = engine::ui::UIQuery::FindText(engine_.scene(), target, ScreenWidth(), ScreenHeight())) {
      object = engine::ui::EventSystem::HandlerFor(text);
    }
  }
  if (!object) return "no object path or text " + Quoted(target) + " in scene '" + engine_.scene().name() + "'";
  auto number = [&](float found) -> std::optional<std::string> {
    const auto wanted = Number(value);
    // The tolerance is 0.0001 up to a magnitude of 1 and grows in proportion above it: for 200 it
    // is 0.02. A wanted value that is no number fails and reports what was found.
    if (wanted && std::fabs(found - *wanted) <= 1e-4 * std::max(1.0, std::fabs(*wanted))) return std::nullopt;
    return "found " + engine::Prefs::FormatFloat(found);
  };
  // The first kind of control found on the object decides, in the order of these tests.
  if (const auto* slider = object->GetComponent<engine::ui::Slider>()) return number(slider->value());
  if (const auto* bar = object->GetComponent<engine::ui::Scrollbar>()) return number(bar->value());
  if (const auto* toggle = object->GetComponent<engine::ui::Toggle>()) {
    const std::string found = toggle->isOn() ? "on" : "off";
    // Only the words on and off can match; "true" or "1" fails.
    return found == value ? std::nullopt : std::optional<std::string>("found " + found);
  }
  if (const auto* dropdown = object->GetComponent<engine::ui::Dropdown>()) {
    const std::string found = dropdown->selectedText();
    return found == value ? std::nullopt : std::optional<std::string>("found " + Quoted(found));
  }
  if (const auto* field = object->GetComponent<engine::ui::InputField>()) {
    return field->text() == value ? std::nullopt : std::optional<std::string>("found " + Quoted(field->text()));
  }
  return NameOf(object) + " is no slider, scroll bar, toggle, drop-down or text field";
}

std::optional<std::string> UIScriptRunner::ExpectPref(const std::string& key, const std::string& value) const {
  const engine::Prefs* prefs = engine::Prefs::Current();
  if (!prefs) return "no preferences store";
  const auto entry = prefs->Find(key);
  if (!entry) return "the store has no key '" + key + "'";
  // Names the stored type along with the value, since the type decides how the two are compared
  // below.
  const std::string found = std::string("found ") + engine::Prefs::TypeName(entry->type) + " " + Quoted(entry->value);
  switch (entry->type) {
    case engine::Prefs::Type::Int: {
      const auto wanted = WholeNumber(value);
      // The wanted value must be written as a whole number, so "3.0" does not match a stored 3.
      if (wanted && *wanted == prefs->GetInt(key)) return std::nullopt;
      return found;
    }
    case engine::Prefs::Type::Float: {
      const auto wanted = Number(value);
      const float stored = prefs->GetFloat(key);
      // A stored float seldom equals the decimal in the script, 0.1 for instance, so a small gap
      // is allowed: 0.00001 up to a magnitude of 1, and 0.002 for 200.
      if (wanted && std::fabs(stored - *wanted) <= 1e-5 * std::max(1.0, std::fabs(*wanted))) return std::nullopt;
      return found;
    }
    case engine::Prefs::Type::String:
      if (entry->value == value) return std::nullopt;
      return found;
  }
  // Reached only by a type value outside the three cases.
  return found;
}

}  // namespace app
