#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The system around the game: leaving the game, and handing an address to whatever opens
// addresses on this system (the desktop's browser, through its opener).
class Application {
 public:
  // Ends the game at the end of this frame (the runners stop there).
  static void Quit();

  // Starts the opener with the address as its one argument, in a process of its own, and
  // returns at once: nothing waits on the browser, and no shell ever reads the address, so
  // no address can change the command. True when the opener started. Refused with an error
  // line: an address that does not begin with a scheme ("https:"), or that holds blanks or
  // control characters.
  static bool OpenURL(std::string_view url);
  // The opener's program and its first arguments; the address follows them. "xdg-open" by
  // default; empty: addresses are logged and not opened (headless runs, tests).
  static void SetUrlOpener(std::vector<std::string> command);
  static const std::vector<std::string>& UrlOpener();

  // Whether the address has the shape OpenURL accepts.
  static bool IsOpenableUrl(std::string_view url);

  // Whether the game's window has the player's attention. A window that loses focus, or a
  // phone app sent to the background (a call), reads unfocused, and the game pauses what
  // should not run on unseen. Headless runs are always focused; the window runner sets it.
  static bool focused() { return focused_; }
  static void SetFocused(bool focused) { focused_ = focused; }

 private:
  static inline bool focused_ = true;
};

}  // namespace engine
