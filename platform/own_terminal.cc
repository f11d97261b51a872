// The program's own terminal: where it is, and which descriptors are it.
#include "platform/own_terminal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include <array>

#include "platform/fatal_error.h"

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

bool StandardStreamsAreATerminal() { return ::isatty(STDIN_FILENO) && ::isatty(STDOUT_FILENO); }

UniqueFd OpenControllingTerminal() { return UniqueFd(::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC)); }

}  // namespace

bool HasProgramTerminal() { return StandardStreamsAreATerminal() || OpenControllingTerminal().valid(); }

ProgramTerminal OpenProgramTerminal() {
  ProgramTerminal terminal;
  if (StandardStreamsAreATerminal()) {
    terminal.inputFd = STDIN_FILENO;
    terminal.outputFd = STDOUT_FILENO;
  } else {
    terminal.owned = OpenControllingTerminal();
    if (!terminal.owned.valid()) throw FatalError("No terminal", "terminal");
    terminal.inputFd = terminal.outputFd = terminal.owned.get();
  }
  NoteProgramTerminal(terminal.inputFd, terminal.outputFd);
  return terminal;
}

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
