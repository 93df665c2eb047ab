/*
 * Sends a log line first to the live captures and then, if its level passes the console filter, to
 * stdout or stderr. One shared state object holds the filter settings and the list of captures,
 * which join it on construction and leave it on destruction. Nothing here takes a lock, so callers
 * must serialise writes, settings changes and capture lifetimes.
 */
#include "engine/core/Log.h"

#include <algorithm>
#include <cstdio>

namespace engine {
namespace {

struct LogState {
  LogLevel consoleLevel = LogLevel::Info;
  bool consoleEnabled = true;
  // Not owned: a pointer stays valid only because ~LogCapture takes it out again.
  std::vector<LogCapture*> captures;
};

LogState& State() {
  static LogState state;
  return state;
}

}  // namespace

void Log::Write(LogLevel level, std::string_view text) {
  LogState& state = State();
  // Captures come before the console checks, so a muted or filtered console still leaves them a
  // full record.
  for (LogCapture* capture : state.captures) capture->lines_.push_back({level, std::string(text)});
  if (!state.consoleEnabled) return;
  // Levels compare by their order in the enum: a console level of Warning drops Debug and Info.
  if (level < state.consoleLevel && level != LogLevel::Notice) return;
  FILE* out = level == LogLevel::Warning || level == LogLevel::Error ? stderr : stdout;
  if (level == LogLevel::Info || level == LogLevel::Notice) {
    // The precision bounds the read, because a string_view need not end in a NUL.
    std::fprintf(out, "%.*s\n", static_cast<int>(text.size()), text.data());
  } else {
    std::fprintf(out, "%s: %.*s\n", LevelName(level), static_cast<int>(text.size()), text.data());
  }
  std::fflush(out);
}

void Log::SetConsoleLevel(LogLevel level) { State().consoleLevel = level; }
LogLevel Log::ConsoleLevel() { return State().consoleLevel; }
void Log::SetConsoleEnabled(bool enabled) { State().consoleEnabled = enabled; }

const char* Log::LevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Debug: return "debug";
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
    case LogLevel::Notice: return "notice";
  }
  return "info";
}

LogCapture::LogCapture() { State().captures.push_back(this); }

LogCapture::~LogCapture() {
  auto& captures = State().captures;
  captures.erase(std::remove(captures.begin(), captures.end(), this), captures.end());
}

int LogCapture::Count(std::string_view text) const {
  return static_cast<int>(std::count_if(lines_.begin(), lines_.end(),
                                        [&](const LogLine& line) { return line.text == text; }));
}

int LogCapture::Count(LogLevel level, std::string_view text) const {
  return static_cast<int>(std::count_if(lines_.begin(), lines_.end(), [&](const LogLine& line) {
    return line.level == level && line.text == text;
  }));
}

std::vector<std::string> LogCapture::StartingWith(std::string_view prefix) const {
  std::vector<std::string> found;
  for (const LogLine& line : lines_) {
    if (line.text.starts_with(prefix)) found.push_back(line.text);
  }
  return found;
}

}  // namespace engine
