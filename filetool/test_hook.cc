// The test hooks as the test build of the command has them: it stops or kills itself at a moment.
#include "filetool/test_hook.h"

#include <csignal>
#include <cstdlib>

namespace filetool {

// Lets tests halt the process at chosen points, steered by environment variables. One hook
// compares a named point with a comma-separated list at every call; the other counts calls against
// a limit read once per process.
void StopHereForTests(std::string_view point) {
  const char* const points = std::getenv("MAPLECARDS_FILE_STOP_AT");
  if (points == nullptr) return;
  for (std::string_view rest = points; !rest.empty();) {
    const std::size_t comma = rest.find(',');
    if (rest.substr(0, comma) == point) {
      std::raise(SIGSTOP);
      return;
    }
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
  }
}

void CountWriteForTests() {
  static const long stopAfter = [] {
    const char* const value = std::getenv("MAPLECARDS_SYNC_STOP_AFTER");
    return value == nullptr ? 0L : std::strtol(value, nullptr, 10);
  }();
  static long done = 0;
  // With no limit, or one that is not a positive number, calls are not even counted.
  if (stopAfter > 0 && ++done == stopAfter) std::raise(SIGKILL);
}

}  // namespace filetool
