// The program's own terminal: which descriptors are it (no printer or serial port may be).
#pragma once

namespace platform {

// Notes the terminal the program shows its screen on and reads its keys from.
void NoteProgramTerminal(int inputFd, int outputFd);
// Whether the descriptor is the program's own terminal: one of those noted (by device number,
// so a symlink or another name of it counts), /dev/tty, or the controlling terminal.
bool IsProgramTerminal(int fd);

}  // namespace platform
