// The hits of the last search, kept for the whole run and overwritten by every search.
#pragma once

#include <cstdint>
#include <vector>

namespace search {

// Record numbers of the hits at indices 1 to hitCount, in ascending order; index 0 is unused.
// The list grows as a search needs, so every hit is kept however many there are.
struct SearchState {
  std::vector<std::int32_t> hitList;
  std::int32_t hitCount = 0;
};

}  // namespace search
