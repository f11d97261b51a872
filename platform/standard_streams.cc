// Filling descriptors 0 to 2 with /dev/null when they are closed.
#include "platform/standard_streams.h"

#include <fcntl.h>
#include <unistd.h>

namespace platform {

bool OpenMissingStandardStreams() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1) continue;
    // open returns the lowest free descriptor, which is this one: 0, 1 and 2 are walked in order.
    const int opened = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (opened == -1) return false;
    if (opened != fd) {
      close(opened);
      return false;
    }
  }
  return true;
}

}  // namespace platform
