#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace app {

// The options of one sub-command: `--name value` pairs and bare `--flag`s. Anything not
// declared is a usage error.
class Options {
 public:
  Options(std::set<std::string> valued, std::set<std::string> flags)
      : valued_(std::move(valued)), flags_(std::move(flags)) {}

  // Returns the problem with the words, or nothing when they parse.
  std::optional<std::string> Parse(const std::vector<std::string>& args);

  bool Has(const std::string& name) const { return values_.count(name) > 0 || set_.count(name) > 0; }
  std::optional<std::string> Value(const std::string& name) const;
  const std::vector<std::string>& positional() const { return positional_; }

  // Typed reads: nothing when absent; a problem when present but not a valid value.
  std::optional<std::string> ReadDouble(const std::string& name, double min, double max, std::optional<double>& out) const;
  std::optional<std::string> ReadInteger(const std::string& name, long long min, long long max,
                                         std::optional<long long>& out) const;

 private:
  std::set<std::string> valued_, flags_;
  std::map<std::string, std::string> values_;
  std::set<std::string> set_;
  std::vector<std::string> positional_;
};

}  // namespace app
