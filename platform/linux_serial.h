// The serial ports on Linux: port 1 and 2 are the devices (or files) MAPLECARDS_COM1 and _COM2 name.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "platform/devices.h"

namespace platform {

// Each Send opens the port, writes and closes it, as "echo ... > comN" did. A terminal device is
// set to 9600 baud, 8N1, raw, without the hang-up on close (the modem keeps the line). Nothing
// is created; a port that cannot be opened or written is not examined, and a write that cannot
// go on within kGiveUpTime is given up. Send never hangs; it throws FatalError only for a port
// that is the program's own terminal, which it leaves untouched.
class LinuxSerial : public SerialPorts {
 public:
  static constexpr std::chrono::seconds kGiveUpTime{2};

  LinuxSerial(std::string port1, std::string port2);
  // MAPLECARDS_COM1 (default /dev/ttyS0) and MAPLECARDS_COM2 (default /dev/ttyS1).
  static LinuxSerial FromEnvironment();

  void Send(int port, std::string_view bytes) override;

 private:
  std::string ports_[2];
};

}  // namespace platform
