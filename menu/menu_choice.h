// The menu engine's choice: which title and item a PullDown call starts on and hands back.
#pragma once

#include <cstdint>

namespace menu {

// In: the title to start on (below 1 counts as 1) and, when item is negative, a request that the
// chosen row blink. Out: the current title and the chosen item, 0 when nothing was chosen.
struct MenuChoice {
  std::int16_t menu = -1;
  std::int16_t item = 1;
};

}  // namespace menu
