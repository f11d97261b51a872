// The terminal's size: as the kernel knows it, and xterm's request for another.
#include "platform/terminal_size.h"

#include <sys/ioctl.h>

#include <algorithm>

namespace platform {

TerminalSize MeasureTerminal(int fd, TerminalSize last, const TerminalCapabilities& capabilities) {
  winsize window{};
  if (::ioctl(fd, TIOCGWINSZ, &window) == 0 && window.ws_row > 0 && window.ws_col > 0) {
    return {window.ws_row, window.ws_col};
  }
  if (last.rows > 0) return last;
  return {std::max(capabilities.descriptionRows, 1), std::max(capabilities.descriptionColumns, 1)};
}

std::string SizeRequest(int rows, int columns) {
  return "\x1b[8;" + std::to_string(rows) + ";" + std::to_string(columns) + "t";
}

}  // namespace platform
