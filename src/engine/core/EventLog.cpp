/*
 * Writes game events as one JSON object per line, to memory or to a file depending on the
 * constructor. Emit passes an event to the current log and does nothing when there is none.
 */
#include "engine/core/EventLog.h"

#include <cmath>

#include "engine/core/Time.h"

namespace engine {

EventLog::EventLog() : toMemory_(true) {}

EventLog::EventLog(const std::filesystem::path& file) : file_(file, std::ios::out | std::ios::trunc) {}

EventLog::~EventLog() {
  // A newer log may have become current; that one is left in place.
  if (current_ == this) current_ = nullptr;
}

void EventLog::Emit(std::string_view event, const nlohmann::json& fields) {
  if (current_) current_->Write(event, fields);
}

void EventLog::Write(std::string_view event, const nlohmann::json& fields) {
  // ordered_json keeps "t" and "event" at the front of every line.
  nlohmann::ordered_json line;
  line["t"] = Seconds(Time::timeAsDouble());
  line["event"] = std::string(event);
  if (fields.is_object()) {
    for (auto it = fields.begin(); it != fields.end(); ++it) {
      // The log's own time and name win over fields with the same keys.
      if (it.key() == "t" || it.key() == "event") continue;
      line[it.key()] = it.value();
    }
  }
  std::string text = line.dump();
  if (toMemory_) {
    lines_.push_back(std::move(text));
  } else if (file_.is_open()) {
    file_ << text << '\n';
    // Flushed per line so that events already written survive a crash.
    file_.flush();
  }
}

std::vector<nlohmann::json> EventLog::Events() const {
  std::vector<nlohmann::json> events;
  events.reserve(lines_.size());
  for (const std::string& line : lines_) events.push_back(nlohmann::json::parse(line));
  return events;
}

double EventLog::Seconds(double seconds) {
  if (!std::isfinite(seconds)) return 0;
  // Rounds to milliseconds: 1.23456 becomes 1.235.
  return std::round(seconds * 1000.0) / 1000.0;
}

}  // namespace engine
