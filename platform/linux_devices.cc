// The real devices: the terminal, clock, speaker, printer, serial ports and dialler of a Linux machine.
#include "platform/linux_devices.h"

#include <time.h>

namespace platform {

LocalTime LinuxClock::Now() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  ::localtime_r(&now.tv_sec, &local);
  return {local.tm_year + 1900,
          local.tm_mon + 1,
          local.tm_mday,
          local.tm_hour,
          local.tm_min,
          local.tm_sec,
          static_cast<int>(now.tv_nsec / 1000000)};
}

Duration LinuxClock::Elapsed() { return std::chrono::steady_clock::now() - start_; }

LinuxDevices::LinuxDevices(LinuxTerminal::Options options)
    : terminal_(screen_, keys_, mouse_, options),
      speaker_(terminal_),
      printer_(LinuxPrinter::FromEnvironment()),
      serial_(LinuxSerial::FromEnvironment()),
      dialler_(LinuxDialler::FromEnvironment()),
      devices_{screen_, terminal_, keys_, mouse_, clock_, speaker_, printer_, serial_, dialler_} {}

}  // namespace platform
