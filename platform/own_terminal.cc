// The program's own terminal, which no printer or serial port may be.
#include "platform/own_terminal.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include <array>

namespace platform {
namespace {

// /dev/tty, which names the controlling terminal whatever that is.
const dev_t kControllingTerminal = makedev(5, 0);

std::array<dev_t, 2> gNoted{};
int gNotedCount = 0;

bool CharacterDevice(int fd, dev_t& device) {
  struct stat status {};
  if (::fstat(fd, &status) != 0 || !S_ISCHR(status.st_mode)) return false;
  device = status.st_rdev;
  return true;
}

}  // namespace

void NoteProgramTerminal(int inputFd, int outputFd) {
  gNotedCount = 0;
  for (int fd : {inputFd, outputFd}) {
    dev_t device{};
    if (CharacterDevice(fd, device)) gNoted[static_cast<std::size_t>(gNotedCount++)] = device;
  }
}

bool IsProgramTerminal(int fd) {
  dev_t device{};
  if (!CharacterDevice(fd, device)) return false;
  if (device == kControllingTerminal) return true;
  for (int i = 0; i < gNotedCount; ++i) {
    if (gNoted[static_cast<std::size_t>(i)] == device) return true;
  }
  // Only the controlling terminal tells the caller its session.
  return ::isatty(fd) && ::tcgetsid(fd) != -1;
}

}  // namespace platform
