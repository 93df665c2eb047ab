#pragma once

#include <memory>
#include <string>
#include <string_view>

// The addresses the main menu's store, more-apps and privacy buttons open: a configuration
// file of the build under assets/ ("config/links.json"), so a release changes them without
// touching a scene:
//   {"store": "https://...", "moreApps": "https://...", "privacy": "https://..."}
class MenuLinks {
 public:
  std::string name;      // the file's path below assets/
  std::string store;     // the game's own store page
  std::string moreApps;  // the publisher's page of the store
  std::string privacy;   // the privacy policy

  // The file by its path below assets/; a missing or broken file logs one error naming it and
  // yields nullptr. Each address must be a text; an address left out is empty.
  static std::shared_ptr<const MenuLinks> Load(std::string_view path);
  static std::shared_ptr<const MenuLinks> Parse(std::string_view json, std::string_view file, std::string& error);
};
