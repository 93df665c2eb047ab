#pragma once

#include <stdexcept>
#include <string>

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

}  // namespace engine
