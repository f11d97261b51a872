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

TerminalCapabilities ReadTerminalType(int outputFd) {
  if (!LoadTerminalDescription(outputFd))
    throw FatalError("Unknown terminal type: " + ShownTermName(std::getenv("TERM")), "terminal");
  TerminalCapabilities capabilities = TerminalCapabilities::FromLoadedDescription();
  if (capabilities.cup.empty()) {
    throw FatalError("Terminal without cursor addressing: " + ShownTermName(std::getenv("TERM")) +
                         "; MAPLECARDS needs a terminal that can move the cursor (such as xterm or linux)",
                     "terminal");
  }
  return capabilities;
}

}  // namespace platform
