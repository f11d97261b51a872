// The terminal type TERM names: whether the program can draw on it, and how messages show it.
#pragma once

#include <string>

namespace platform {

// TERM as messages show it: printable ASCII only (anything else as '?'), at most 64 characters.
std::string ShownTermName(const char* term);

// The terminal's terminfo string capability `name`; nullptr when it has none (absent or
// cancelled).
char* TerminfoString(const char* name);

// A terminal type that cannot move the cursor (dumb) throws FatalError, since it would show a
// scrambled screen. Asks the description curses has loaded (newterm), which sends nothing.
void RequireCursorAddressing();

}  // namespace platform
