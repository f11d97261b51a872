// The dialler on Linux: the program MAPLECARDS_DIALER names, started without a shell, off the terminal.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "platform/devices.h"

namespace platform {

// Each Dial starts the program (found on PATH when the name has no slash) with the number as
// its one argument: no shell, standard input, output and error on /dev/null, a session of its
// own (no controlling terminal: it cannot read the keys or write over the screen, and the end
// of the terminal does not end it), the signals the program ignores back at their defaults. It
// blocks until the program ends, at most endWait: one that still runs then is taken to be
// making the call (a softphone may stay for the whole call) and is left to run; it is reaped
// when it ends, at a later Dial or when this object goes.
class LinuxDialler : public Dialler {
 public:
  // adb starting its server the first time takes a few seconds; a softphone's command that
  // hands the call to the running softphone ends at once.
  static constexpr Duration kEndWait = std::chrono::seconds(10);

  explicit LinuxDialler(std::string program, Duration endWait = kEndWait);
  // The program MAPLECARDS_DIALER names; none when it is not set or empty.
  static LinuxDialler FromEnvironment();
  LinuxDialler(const LinuxDialler&) = delete;
  LinuxDialler& operator=(const LinuxDialler&) = delete;
  ~LinuxDialler() override;

  std::string_view Program() const override { return program_; }
  DialOutcome Dial(std::string_view number) override;

 private:
  // Reaps the diallers left to run that have ended since.
  void ReapEnded();

  std::string program_;
  Duration endWait_;
  std::vector<pid_t> running_;
};

}  // namespace platform
