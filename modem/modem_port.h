// The modem port: the MODEM-SETUP command, the port file com.dat, and the dial command line.
#pragma once

#include <string>

#include "console/console.h"
#include "modem/dial_command.h"

namespace modem {

// modemPort is empty at program start and kept for the whole run; com.dat keeps it between runs.
struct ModemState {
  std::string modemPort;
  std::string comPath = "com.dat";
};

// Items 2 and 3 of MODEM-SETUP choose port 1 and 2 and write com.dat; every item then shows the
// port held in memory for 2 seconds.
void SetModemPort(console::Console& console, ModemState& modem, int item);

// Reads the port from the first line of com.dat (leading blanks skipped, up to a comma or the line
// end), stores it in modemPort and returns it; an item other than "1" or "2" gives an empty port.
// A missing file throws FatalError "File not found", an empty one "Input past end of file".
std::string ReadModemPort(ModemState& modem);

}  // namespace modem
