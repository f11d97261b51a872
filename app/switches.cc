// The command-line switches: IM (no mouse in the menus), 43 and 50 (rows), BW (monochrome).
#include "app/switches.h"

namespace app {
namespace {

// Turns the program arguments into one upper-cased text and looks for switches in it by substring.
// ReadSwitches stores that text along with the mouse and colour flags; ScreenRowsFor searches the
// stored text again at each call.
bool Holds(const std::string& text, std::string_view word) { return text.find(word) != std::string::npos; }

}  // namespace

std::string JoinArguments(int argc, const char* const* argv) {
  std::string text;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) text += ' ';
    text += argv[i];
  }
  return text;
}

Switches ReadSwitches(std::string_view arguments) {
  Switches switches;
  std::size_t start = arguments.find_first_not_of(' ');
  // Empty or all-blank input leaves commandLine empty and the defaults in force.
  if (start != std::string_view::npos) switches.commandLine = std::string(arguments.substr(start));
  for (char& c : switches.commandLine) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  if (Holds(switches.commandLine, "BW")) switches.colourFlag = 0;
  if (Holds(switches.commandLine, "IM")) switches.mouseEnabled = 0;
  return switches;
}

int ScreenRowsFor(const Switches& switches) {
  int rows = 25;
  if (Holds(switches.commandLine, "43")) rows = 43;
  // Tested last, so 50 replaces 43.
  if (Holds(switches.commandLine, "50")) rows = 50;
  return rows;
}

}  // namespace app
