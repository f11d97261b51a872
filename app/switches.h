// The command-line switches: IM (no mouse in the menus), 43 and 50 (rows), BW (monochrome).
#pragma once

#include <string>
#include <string_view>

namespace app {

struct Switches {
  // The argument text after the program name, leading blanks removed, a to z upper-cased.
  std::string commandLine;
  int mouseEnabled = 1;
  // 1 normally, 0 when "BW" is present.
  int colourFlag = 1;
};

// Joins the arguments after the program name with single blanks, as one command line.
std::string JoinArguments(int argc, const char* const* argv);

// Finds the switches anywhere in the upper-cased text, also inside longer words ("SIMPLE" has IM).
Switches ReadSwitches(std::string_view arguments);

// 25; 43 when the command line holds "43"; 50 when it holds "50" (50 wins).
int ScreenRowsFor(const Switches& switches);

}  // namespace app
