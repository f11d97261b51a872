// The terminal's size: as the kernel knows it, and xterm's request for another.
#pragma once

#include <string>

#include "platform/terminal_capabilities.h"

namespace platform {

struct TerminalSize {
  int rows = 0;
  int columns = 0;
};

// The size of the terminal on `fd` as the kernel knows it now. Where the kernel knows none: `last`,
// or while that is unknown too, the size the description gives (at least 1 x 1).
TerminalSize MeasureTerminal(int fd, TerminalSize last, const TerminalCapabilities& capabilities);

// xterm's window-size request: asks the terminal to become that large.
std::string SizeRequest(int rows, int columns);

}  // namespace platform
