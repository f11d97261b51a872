// The terminal type TERM names: whether the program can draw on it, and how messages show it.
#pragma once

#include <string>

#include "platform/terminal_capabilities.h"

namespace platform {

// TERM as messages show it: printable ASCII only (anything else as '?'), at most 64 characters.
std::string ShownTermName(const char* term);

// A terminal type that cannot move the cursor (dumb) throws FatalError, since it would show a
// scrambled screen. Nothing has been sent to the terminal yet.
void RequireCursorAddressing(const TerminalCapabilities& capabilities);

}  // namespace platform
