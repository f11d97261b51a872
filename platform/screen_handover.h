// The bytes that hand the display to the program and back: the alternate screen and mouse
// tracking on the way in, and on the way out everything as the terminal had it.
#pragma once

#include <string>

#include "platform/cell_look.h"
#include "platform/terminal_capabilities.h"

namespace platform {

// The alternate screen and xterm's any-motion mouse tracking with SGR reports.
std::string StartingBytes(const TerminalCapabilities& capabilities);

// Mouse tracking off, the attributes and (in colour) the colours the terminal's own, the cursor
// shown, its shape put back where the terminal can give its own back, the alternate screen left.
std::string LeavingBytes(const TerminalCapabilities& capabilities, ColourMode mode);

// What goes before the leaving bytes on a terminal of `rows` rows: without an alternate screen the
// program's last screen stays and the shell goes on below it, from the start of the last row.
// Empty where there is an alternate screen, or no size known yet.
std::string BelowLastScreen(const TerminalCapabilities& capabilities, int rows);

}  // namespace platform
