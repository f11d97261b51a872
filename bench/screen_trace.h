// The program's updates without a terminal: the text screen at every wait of a scripted run.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/text_screen.h"

namespace bench {

// What one wait would send: the text screen then, and how many keys had been typed by then.
struct TracedUpdate {
  std::vector<platform::Cell> cells;
  std::size_t keysTyped = 0;
};

// Runs the main loop over scripted devices in `dir` (address.dat and com.dat go there), types the
// keys one a wait, and records the screen at every wait and sleep until the keys run out.
std::vector<TracedUpdate> TraceUpdates(const std::vector<std::string>& keys, const std::string& dir);

// The fewest bytes each key's updates need (index k: the k-th key; 0: the screen before any key).
std::vector<std::size_t> MinimalBytesPerKey(const std::vector<TracedUpdate>& updates, std::size_t keys);

}  // namespace bench
