#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Notice is a line for the person at the keyboard ("No audio device: ..."): the console prints
// it whatever level it shows. The others are the system's own lines, for developers.
enum class LogLevel { Debug, Info, Warning, Error, Notice };

struct LogLine {
  LogLevel level = LogLevel::Info;
  std::string text;
};

// The engine's log. The game's log lines are exact texts that tests assert on, so the
// text is passed through untouched; only the console adds a level prefix.
class Log {
 public:
  static void Debug(std::string_view text) { Write(LogLevel::Debug, text); }
  static void Info(std::string_view text) { Write(LogLevel::Info, text); }
  static void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
  static void Error(std::string_view text) { Write(LogLevel::Error, text); }
  static void Notice(std::string_view text) { Write(LogLevel::Notice, text); }
  static void Write(LogLevel level, std::string_view text);

  // Lines below this level are not printed (they still reach captures); notices always are.
  static void SetConsoleLevel(LogLevel level);
  static LogLevel ConsoleLevel();
  static void SetConsoleEnabled(bool enabled);

  static const char* LevelName(LogLevel level);
};

// Records every log line written while it lives. Captures nest.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<LogLine>& Lines() const { return lines_; }
  // How many lines have exactly this text (any level, or the given one).
  int Count(std::string_view text) const;
  int Count(LogLevel level, std::string_view text) const;
  bool Contains(std::string_view text) const { return Count(text) > 0; }
  // Lines whose text starts with the prefix, in order.
  std::vector<std::string> StartingWith(std::string_view prefix) const;
  void Clear() { lines_.clear(); }

 private:
  friend class Log;
  std::vector<LogLine> lines_;
};

}  // namespace engine
