#pragma once

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

// A JSON-lines record of what happened in a run: one object a line, each with the scene
// time "t" in seconds and the "event" name, then the event's own fields. Tests read it from
// memory, the command line writes it to a file; the game writes through Current(), which is
// empty unless someone asked for a log, so writing costs nothing then.
class EventLog {
 public:
  // Keeps the lines in memory.
  EventLog();
  // Writes the lines to a file (created or truncated); ok() tells whether it opened.
  explicit EventLog(const std::filesystem::path& file);
  ~EventLog();
  EventLog(const EventLog&) = delete;
  EventLog& operator=(const EventLog&) = delete;

  static EventLog* Current() { return current_; }
  // The log the game writes to, or nullptr for none. The caller keeps it alive.
  static void SetCurrent(EventLog* log) { current_ = log; }
  // Writes to the current log, if there is one.
  static void Emit(std::string_view event, const nlohmann::json& fields = nlohmann::json::object());

  bool ok() const { return toMemory_ || file_.is_open(); }
  // `fields` must be an object (or null); "t" and "event" come first.
  void Write(std::string_view event, const nlohmann::json& fields = nlohmann::json::object());
  // The lines written so far (memory logs only).
  const std::vector<std::string>& Lines() const { return lines_; }
  std::vector<nlohmann::json> Events() const;

  // Seconds rounded to the millisecond, so logs read cleanly and compare exactly.
  static double Seconds(double seconds);

 private:
  static inline EventLog* current_ = nullptr;
  bool toMemory_ = false;
  std::ofstream file_;
  std::vector<std::string> lines_;
};

// Makes a log current while it lives and restores the previous one after.
class ScopedEventLog {
 public:
  explicit ScopedEventLog(EventLog& log) : previous_(EventLog::Current()) { EventLog::SetCurrent(&log); }
  ~ScopedEventLog() { EventLog::SetCurrent(previous_); }
  ScopedEventLog(const ScopedEventLog&) = delete;
  ScopedEventLog& operator=(const ScopedEventLog&) = delete;

 private:
  EventLog* previous_;
};

}  // namespace engine
