// Raw mode: the terminal's line discipline set so that every key reaches the program as it comes.
#pragma once

#include <termios.h>

namespace platform {

// The terminal's modes with no echo, no line editing, no signals from keys (Ctrl-C is byte 3), no
// flow control, CR as 13, eight-bit characters, a line feed that only moves the cursor down, and
// reads that return at once with what is there (the program polls before it reads).
termios RawMode(const termios& cooked);

// Whether a line feed to the terminal on `fd` only moves the cursor down (the output does not add
// a carriage return).
bool LineFeedOnlyMoves(int fd);

}  // namespace platform
