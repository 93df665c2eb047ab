#pragma once

// Values the menus and the race scene share for the life of the process.
struct GlobalScripts {
  // The level being played, 0-based within its mode: set by the level page, read when the race
  // scene starts, raised by a won race and by the race's next button.
  static inline int CurrLevelIndex = 0;
  // Set by the race's next button: the mode and level screen opens straight on the level page
  // of the mode just played, where the level just opened waits.
  static inline bool levelPageOnArrival = false;
};
