// The terminal type TERM names: whether the program can draw on it, and how messages show it.
#pragma once

#include <string>

#include "platform/terminal_capabilities.h"

namespace platform {

// TERM as messages show it: printable ASCII only (anything else as '?'), at most 64 characters.
std::string ShownTermName(const char* term);

// The description of the terminal TERM names, for the terminal on `outputFd`, read once. Throws
// FatalError, with nothing sent to the terminal, when terminfo has none for TERM, or for one that
// cannot move the cursor (dumb), since that would show a scrambled screen.
TerminalCapabilities ReadTerminalType(int outputFd);

}  // namespace platform
