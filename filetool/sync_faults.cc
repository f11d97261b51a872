// A test's way to kill a sync at a chosen write.
#include "filetool/sync_faults.h"

#include <signal.h>

#include <cstdlib>
#include <string>

namespace filetool {

void SyncWriteDone() {
  static const long stopAfter = [] {
    const char* value = std::getenv("MAPLECARDS_SYNC_STOP_AFTER");
    return value == nullptr ? 0L : std::strtol(value, nullptr, 10);
  }();
  static long done = 0;
  if (stopAfter > 0 && ++done == stopAfter) raise(SIGKILL);
}

}  // namespace filetool
