/*
 * Sorts a command's words into declared options and positional words, then hands the values out as
 * text or as range-checked numbers. Parse fills the containers that Value and the typed reads look
 * into, so it has to run first. Parse and the typed reads return a sentence describing the
 * problem, or nothing when there is none.
 */
#include "app/Options.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace app {
namespace {

std::string Figure(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

// What was given, as a usage line can show it.
std::string Given(const std::string& text) { return text.size() <= 40 ? text : text.substr(0, 37) + "..."; }

}  // namespace

std::optional<std::string> Options::Parse(const std::vector<std::string>& args) {
  for (size_t k = 0; k < args.size(); ++k) {
    const std::string& word = args[k];
    if (!word.starts_with("--")) {
      positional_.push_back(word);
      continue;
    }
    std::string name = word.substr(2);
    std::optional<std::string> inlineValue;
    // The split is at the first '=', so "--prefs=a=b" gives the value "a=b", and "--prefs=" gives
    // an empty value, not a missing one.
    if (const size_t eq = name.find('='); eq != std::string::npos) {
      inlineValue = name.substr(eq + 1);
      name = name.substr(0, eq);
    }
    if (flags_.count(name)) {
      if (inlineValue) return "--" + name + " takes no value";
      set_.insert(name);
    } else if (valued_.count(name)) {
      if (inlineValue) {
        values_[name] = *inlineValue;
      } else if (k + 1 < args.size()) {
        // The next word is taken whatever it looks like, so "--seed -3" reads -3; moving k on
        // keeps it from being parsed again.
        values_[name] = args[++k];
      } else {
        return "--" + name + " needs a value";
      }
    } else {
      return "unknown option " + word;
    }
  }
  return std::nullopt;
}

std::optional<std::string> Options::Value(const std::string& name) const {
  auto it = values_.find(name);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

std::optional<std::string> Options::ReadDouble(const std::string& name, double min, double max,
                                               std::optional<double>& out) const {
  auto text = Value(name);
  if (!text) return std::nullopt;
  // Plain decimal only: no spaces, no hex, no "inf".
  double value = 0;
  const char* end = text->data() + text->size();
  const auto [stop, error] = std::from_chars(text->data(), end, value, std::chars_format::general);
  // from_chars stops at the first character it can't use, so "12x" leaves stop short of end. It
  // does accept "inf" and "nan", and a NaN would pass both range comparisons, hence isfinite.
  if (text->empty() || stop != end || error != std::errc() || !std::isfinite(value) || value < min || value > max) {
    return "--" + name + " must be a number from " + Figure(min) + " to " + Figure(max) + ", not '" + Given(*text) + "'";
  }
  out = value;
  return std::nullopt;
}

std::optional<std::string> Options::ReadInteger(const std::string& name, long long min, long long max,
                                                std::optional<long long>& out) const {
  auto text = Value(name);
  if (!text) return std::nullopt;
  long long value = 0;
  const char* end = text->data() + text->size();
  const auto [stop, error] = std::from_chars(text->data(), end, value, 10);
  if (text->empty() || stop != end || error != std::errc() || value < min || value > max) {
    return "--" + name + " must be a whole number from " + std::to_string(min) + " to " + std::to_string(max) +
           ", not '" + Given(*text) + "'";
  }
  out = value;
  return std::nullopt;
}

}  // namespace app
