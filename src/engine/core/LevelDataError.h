#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace engine {

// A level file that cannot be loaded: names the file, the object path and the field, so a
// designer knows where to look. Loading stops at the first one.
class LevelDataError : public std::runtime_error {
 public:
  LevelDataError(std::string file, std::string objectPath, std::string field, std::string message);

  const std::string& file() const { return file_; }
  const std::string& objectPath() const { return objectPath_; }
  const std::string& field() const { return field_; }
  const std::string& message() const { return message_; }

 private:
  std::string file_, objectPath_, field_, message_;
};

// A value from a file, quoted for a message and cut to a readable length: a 10 MB name must
// not make a 10 MB line.
std::string Quote(std::string_view text);
// The text itself when short, else its start and end around an ellipsis.
std::string Shorten(std::string_view text, size_t maxBytes);

}  // namespace engine
