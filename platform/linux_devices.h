// The real devices: the terminal, clock, speaker, printer, serial ports and dialler of a Linux machine.
#pragma once

#include "platform/devices.h"
#include "platform/linux_dialler.h"
#include "platform/linux_printer.h"
#include "platform/linux_serial.h"
#include "platform/linux_terminal.h"
#include "platform/own_terminal.h"

namespace platform {

// Local time from the system clock; Elapsed from the monotonic clock.
class LinuxClock : public Clock {
 public:
  LocalTime Now() override;
  Duration Elapsed() override;

 private:
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

// A terminal has one sound: every beep, tone and tune rings its bell.
class LinuxSpeaker : public Speaker {
 public:
  explicit LinuxSpeaker(LinuxTerminal& terminal) : terminal_(terminal) {}
  void Beep() override { terminal_.RingBell(); }
  void Tone(double, Duration) override { terminal_.RingBell(); }
  void Tune(std::string_view, Duration) override { terminal_.RingBell(); }

 private:
  LinuxTerminal& terminal_;
};

// Everything the program talks to, over the controlling terminal. Reads TERM, NO_COLOR,
// MAPLECARDS_PRINTER, MAPLECARDS_COM1, MAPLECARDS_COM2 and MAPLECARDS_DIALER when it is made; main calls
// setlocale(LC_CTYPE, "") first. Throws FatalError when there is no terminal to take over.
class LinuxDevices {
 public:
  explicit LinuxDevices(LinuxTerminal::Options options = {});
  LinuxDevices(const LinuxDevices&) = delete;
  LinuxDevices& operator=(const LinuxDevices&) = delete;

  // Whether there is a terminal to take over (without taking it).
  static bool HasTerminal() { return HasProgramTerminal(); }

  Devices& devices() { return devices_; }
  LinuxTerminal& terminal() { return terminal_; }
  // Leaves the terminal as it was found; idempotent, for the fatal path (the destructor does it too).
  void Restore() noexcept { terminal_.Restore(); }

 private:
  TextScreen screen_;
  KeyQueue keys_;
  MouseDriverEmulation mouse_;
  LinuxTerminal terminal_;
  LinuxClock clock_;
  LinuxSpeaker speaker_;
  LinuxPrinter printer_;
  LinuxSerial serial_;
  LinuxDialler dialler_;
  Devices devices_;
};

}  // namespace platform
