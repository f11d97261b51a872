// The bytes that hand the display to the program and back.
#include "platform/screen_handover.h"

#include <string_view>

namespace platform {
namespace {

// xterm's any-motion mouse tracking with SGR reports.
constexpr std::string_view kMouseOn = "\x1b[?1003h\x1b[?1006h";
constexpr std::string_view kMouseOff = "\x1b[?1006l\x1b[?1003l";

}  // namespace

std::string StartingBytes(const TerminalCapabilities& capabilities) {
  return Bytes(capabilities.smcup).append(kMouseOn);
}

std::string LeavingBytes(const TerminalCapabilities& c, ColourMode mode) {
  std::string leaving(kMouseOff);
  leaving += Bytes(c.sgr0);
  if (mode != ColourMode::kMonochrome) leaving += Bytes(c.op);
  leaving += Bytes(c.cnorm);
  // The shape is changed only where the terminal's own can be put back.
  if (!c.ss.empty()) leaving += Bytes(c.se);
  leaving += Bytes(c.rmcup);
  return leaving;
}

std::string BelowLastScreen(const TerminalCapabilities& c, int rows) {
  if (!c.rmcup.empty() || rows <= 0) return "";
  return Bytes(c.sgr0) + Parameters(c.cup, rows - 1, 0);
}

}  // namespace platform
