/*
 * Lists, reads, sets and clears the entries of a preferences store from the command line. Parse
 * separates the options from the other words, Understand turns those words into a Request, and
 * Carry runs it against the opened store. Words are checked first, so bad usage returns 2 without
 * opening a store, and later failures return 1. Results go to stdout and problems to stderr.
 */
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/Commands.h"
#include "engine/prefs/Prefs.h"

namespace app {
namespace {

constexpr const char* kUsage =
    "usage: omnibus prefs [--prefs PATH] list | get KEY | set KEY int|float|string VALUE | reset";

constexpr const char* kHelp =
    "Lists, reads and changes the preferences store.\n"
    "\n"
    "  list                              one line per key: KEY<TAB>TYPE<TAB>VALUE, sorted by key;\n"
    "                                    a backslash, tab, newline or carriage return in a key or\n"
    "                                    value is shown as \\\\, \\t, \\n or \\r\n"
    "  get KEY                           the value alone; exit 1 when the key is absent\n"
    "  set KEY int|float|string VALUE    stores the value with that type\n"
    "  reset                             deletes every key\n"
    "\n"
    "  --prefs PATH   the store to use (default: $XDG_DATA_HOME/omnibus/prefs.db,\n"
    "                 else $HOME/.local/share/omnibus/prefs.db)\n"
    "  --             every word after it is a key or value, even one starting with --\n"
    "\n"
    "Exit codes: 0 done, 1 failure, 2 bad usage.\n";

// Local to this file and apart from the app::Options class; including app/Options.h here would
// make the name ambiguous in PrefsCommand.
struct Options {
  std::optional<std::filesystem::path> prefsPath;
  bool help = false;
  std::vector<std::string> words;  // the verb and its arguments
};

int UsageError(const std::string& problem) {
  std::fprintf(stderr, "omnibus prefs: %s\n%s\n", problem.c_str(), kUsage);
  return 2;
}

int Failure(const std::string& problem) {
  std::fprintf(stderr, "omnibus prefs: %s\n", problem.c_str());
  return 1;
}

// Options may come anywhere before "--"; a single dash is not an option, so "-3" is a value.
std::optional<std::string> Parse(const std::vector<std::string>& args, Options& options) {
  bool optionsEnded = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Only the first "--" is dropped; after it even "--" or "-h" is kept as a word. So "set KEY
    // string -- --x" stores "--x".
    if (optionsEnded || !(arg.starts_with("--") || arg == "-h")) {
      options.words.push_back(arg);
    } else if (arg == "--") {
      optionsEnded = true;
    } else if (arg == "--help" || arg == "-h") {
      options.help = true;
    } else if (arg == "--prefs") {
      if (i + 1 >= args.size()) return "--prefs needs a path";
      options.prefsPath = args[++i];
    } else if (arg.starts_with("--prefs=")) {
      options.prefsPath = arg.substr(std::string_view("--prefs=").size());
    } else {
      return "unknown option " + arg;
    }
  }
  // Checked after the loop to catch both an empty word after --prefs and a bare "--prefs=". When
  // the option is repeated, the last path counts.
  if (options.prefsPath && options.prefsPath->empty()) return "--prefs needs a path";
  return std::nullopt;
}

std::optional<int> ParseInt(const std::string& text) {
  int value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  // from_chars takes no leading space or '+', so "+5" is refused, and 2147483648 is reported as
  // out of range instead of wrapping.
  if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
  return value;
}

// Overflow is refused rather than stored as infinity; "inf" and "nan" are taken as written.
std::optional<float> ParseFloat(const std::string& text) {
  // strtof skips leading spaces by itself, so " 1" would pass if it weren't refused here.
  if (text.empty() || std::isspace(static_cast<unsigned char>(text.front()))) return std::nullopt;
  // strtof sets errno on a range error but doesn't clear it on success, so an old ERANGE could be
  // mistaken for one of its own.
  errno = 0;
  char* stop = nullptr;
  const float value = std::strtof(text.c_str(), &stop);
  if (stop != text.c_str() + text.size()) return std::nullopt;
  // "1e50" gives infinity with ERANGE and is refused. A written "inf" sets no error, and a number
  // too small for a float isn't infinite, so both are stored.
  if (errno == ERANGE && std::isinf(value)) return std::nullopt;
  return value;
}

// Keeps one entry per line whatever the key or value holds.
std::string Escaped(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      // The backslash is escaped too, so a real tab (shown as \t) differs from a backslash
      // followed by the letter t (shown as \\t).
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default: out += c;
    }
  }
  return out;
}

void PrintLine(const std::string& text) {
  // Written by length, so a zero byte inside a value doesn't cut the line short.
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fputc('\n', stdout);
}

// What the verb asks for, checked before the store is touched.
struct Request {
  enum class Verb { List, Get, Set, Reset } verb = Verb::List;
  std::string key;
  // Only set uses the type, together with the one value field that matches it; the other fields
  // keep their defaults.
  engine::Prefs::Type type = engine::Prefs::Type::Int;
  int intValue = 0;
  float floatValue = 0.0f;
  std::string text;
};

std::optional<std::string> Understand(const std::vector<std::string>& words, Request& request) {
  if (words.empty()) return "no command given";
  const std::string& verb = words[0];
  // Only valid after the empty check: size() is unsigned, and 0 - 1 would wrap to a huge count.
  const size_t arguments = words.size() - 1;
  if (verb == "list" || verb == "reset") {
    if (arguments != 0) return verb + " takes no arguments";
    request.verb = verb == "list" ? Request::Verb::List : Request::Verb::Reset;
    return std::nullopt;
  }
  if (verb == "get") {
    if (arguments != 1) return "get takes one KEY";
    request.verb = Request::Verb::Get;
    request.key = words[1];
    return std::nullopt;
  }
  if (verb != "set") return "unknown command " + verb;
  // VALUE must arrive as a single word, so text with spaces has to be quoted in the shell.
  if (arguments != 3) return "set takes KEY, a type and VALUE";
  request.verb = Request::Verb::Set;
  request.key = words[1];
  const std::string& type = words[2];
  const std::string& value = words[3];
  if (type == "int") {
    const std::optional<int> number = ParseInt(value);
    if (!number) return "not a 32-bit integer: " + value;
    request.type = engine::Prefs::Type::Int;
    request.intValue = *number;
  } else if (type == "float") {
    const std::optional<float> number = ParseFloat(value);
    if (!number) return "not a float: " + value;
    request.type = engine::Prefs::Type::Float;
    request.floatValue = *number;
  } else if (type == "string") {
    request.type = engine::Prefs::Type::String;
    request.text = value;
  } else {
    return "unknown type " + type + " (int, float or string)";
  }
  return std::nullopt;
}

int Carry(engine::Prefs& prefs, const Request& request) {
  switch (request.verb) {
    case Request::Verb::List:
      for (const engine::Prefs::Entry& entry : prefs.Entries()) {
        // Escaping removes tabs from key and value, so the two separators are the only tabs they
        // leave to split on.
        PrintLine(Escaped(entry.key) + "\t" + engine::Prefs::TypeName(entry.type) + "\t" + Escaped(entry.value));
      }
      return 0;
    case Request::Verb::Get: {
      const std::optional<engine::Prefs::Entry> entry = prefs.Find(request.key);
      if (!entry) return Failure("no key \"" + request.key + "\"");
      // Unlike list, get writes the value unescaped, so one that holds newlines spans several
      // lines.
      PrintLine(entry->value);
      return 0;
    }
    case Request::Verb::Set: {
      bool saved = false;
      switch (request.type) {
        case engine::Prefs::Type::Int: saved = prefs.SetInt(request.key, request.intValue); break;
        case engine::Prefs::Type::Float: saved = prefs.SetFloat(request.key, request.floatValue); break;
        case engine::Prefs::Type::String: saved = prefs.SetString(request.key, request.text); break;
      }
      return saved ? 0 : Failure("\"" + request.key + "\" was not saved");
    }
    case Request::Verb::Reset:
      return prefs.DeleteAll() ? 0 : Failure("the store was not reset");
  }
  // Reached only if verb holds none of the listed values, since each case returns.
  return 1;
}

}  // namespace

int PrefsCommand(const std::vector<std::string>& args) {
  Options options;
  if (const std::optional<std::string> problem = Parse(args, options)) return UsageError(*problem);
  // Tested before Understand, so --help works without a command; an unknown option is still
  // reported first.
  if (options.help) {
    std::printf("%s\n\n%s", kUsage, kHelp);
    return 0;
  }
  Request request;
  if (const std::optional<std::string> problem = Understand(options.words, request)) return UsageError(*problem);

  const std::filesystem::path path = options.prefsPath.value_or(engine::Prefs::DefaultPath());
  // Parse has refused an empty --prefs, so an empty path here comes from DefaultPath.
  if (path.empty()) return Failure("no store path: set XDG_DATA_HOME or HOME, or give --prefs PATH");
  const std::unique_ptr<engine::Prefs> prefs = engine::Prefs::Open(path);
  if (!prefs) return Failure("cannot open " + path.string());
  const int code = Carry(*prefs, request);
  std::fflush(stdout);
  return code;
}

}  // namespace app
