// The program's own terminal, which no printer or serial port may be.
#pragma once

#include <string>
#include <utility>

#include "platform/fatal_error.h"

namespace platform {

// Notes the terminal the program shows its screen on and reads its keys from.
void NoteProgramTerminal(int inputFd, int outputFd);
// Whether the descriptor is the program's own terminal: one of those noted (by device number,
// so a symlink or another name of it counts), /dev/tty, or the controlling terminal.
bool IsProgramTerminal(int fd);
// The device fault of a printer or serial port at `path` that is the program's own terminal.
inline FatalError ProgramTerminalFault(const std::string& path, std::string where) {
  return FatalError("Device fault: " + path + ": the program's own terminal", std::move(where));
}

}  // namespace platform
