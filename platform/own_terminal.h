// The program's own terminal: where it is, and which descriptors are it (no printer or serial port
// may be).
#pragma once

#include "platform/unique_fd.h"

namespace platform {

// The terminal the program shows its screen on and reads its keys from: standard input and
// output where both are a terminal, otherwise /dev/tty, opened for both and closed with this.
struct ProgramTerminal {
  UniqueFd owned;
  int inputFd = -1;
  int outputFd = -1;
};

// Whether stdin and stdout are a terminal, or /dev/tty can be opened.
bool HasProgramTerminal();
// Opens the program's terminal and notes it (NoteProgramTerminal); throws FatalError when there is
// none.
ProgramTerminal OpenProgramTerminal();

// Notes the terminal the program shows its screen on and reads its keys from.
void NoteProgramTerminal(int inputFd, int outputFd);
// Whether the descriptor is the program's own terminal: one of those noted (by device number,
// so a symlink or another name of it counts), /dev/tty, or the controlling terminal.
bool IsProgramTerminal(int fd);

}  // namespace platform
