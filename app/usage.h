// The texts of --help and --version.
#pragma once

#include <string_view>

namespace app {

inline constexpr std::string_view kUsage =
    "Usage: maplecards [IM] [43] [50] [BW]\n"
    "\n"
    "MAPLECARDS, a personal address book for an 80-column colour text terminal.\n"
    "\n"
    "Switches (found anywhere in the arguments, in any case, also inside longer words):\n"
    "  IM   the mouse does nothing in the menus\n"
    "  43   a screen of 80 x 43\n"
    "  50   a screen of 80 x 50 (wins over 43)\n"
    "  BW   monochrome: reverse, bold, underline and blink instead of colours\n"
    "  --help     this text\n"
    "  --version  the version\n"
    "\n"
    "Environment:\n"
    "  MAPLECARDS_PRINTER  file or device the printer output is appended to;\n"
    "                      without it each printout goes to the spooler (lp)\n"
    "  MAPLECARDS_COM1     serial device of modem port 1 (default /dev/ttyS0)\n"
    "  MAPLECARDS_COM2     serial device of modem port 2 (default /dev/ttyS1)\n"
    "  MAPLECARDS_DIALER   program that F10 runs with the number as a tel: URI,\n"
    "                      in place of the modem (no shell, off the terminal)\n"
    "  NO_COLOR            when set and not empty, monochrome as with BW\n"
    "\n"
    "Files (in the current directory):\n"
    "  address.dat  the address cards, 174-byte records\n"
    "  com.dat      the modem port chosen in MODEM-SETUP\n"
    "\n"
    "Exit status: 0 after QUIT, Exit; 1 after a fatal error.\n";

// MAPLECARDS_VERSION must be a string literal, since it is joined to its neighbours at compile
// time.
inline constexpr std::string_view kVersion = "maplecards " MAPLECARDS_VERSION "\n";

}  // namespace app
