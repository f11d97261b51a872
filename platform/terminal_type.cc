// The terminal type TERM names: whether the program can draw on it, and how messages show it.
#include "platform/terminal_type.h"

#include <cstdlib>

#include "platform/fatal_error.h"

namespace platform {

std::string ShownTermName(const char* term) {
  if (term == nullptr) return "(TERM not set)";
  constexpr std::size_t kLongest = 64;
  std::string shown;
  for (const char* c = term; *c != '\0' && shown.size() < kLongest; ++c)
    shown += *c >= ' ' && *c <= '~' ? *c : '?';
  return shown;
}

void RequireCursorAddressing(const TerminalCapabilities& capabilities) {
  if (capabilities.cup.empty()) {
    throw FatalError("Terminal without cursor addressing: " + ShownTermName(std::getenv("TERM")) +
                         "; MAPLECARDS needs a terminal that can move the cursor (such as xterm or linux)",
                     "terminal");
  }
}

}  // namespace platform
