// The printer on Linux: a file or device named by MAPLECARDS_PRINTER, else the print spooler (lp).
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "platform/devices.h"
#include "platform/unique_fd.h"

namespace platform {

// With a path, the printout is appended to it (the file is opened with the first byte of a
// printout and closed at its end; a missing file is created, except under /dev): a device gets
// every Write at once, a plain file gets the bytes in blocks of kFileBlock and the rest at
// EndJob. Without a path, the printout is kept and handed to `lp` as one job at EndJob. Failures
// throw FatalError(..., "printer").
class LinuxPrinter : public Printer {
 public:
  // A listing writes a few bytes at a time; a system call for each made a long one cost far more
  // than reading the address file.
  static constexpr std::size_t kFileBlock = 64 * 1024;

  // A device that takes no byte for this long is reported, as a printer that is not ready.
  static constexpr Duration kDeviceTimeout = std::chrono::seconds(30);

  explicit LinuxPrinter(std::optional<std::string> path, std::string spooler = "lp",
                        Duration deviceTimeout = kDeviceTimeout);
  // The printer that MAPLECARDS_PRINTER names, or the spooler when it is not set (or empty).
  static LinuxPrinter FromEnvironment();

  void Write(std::string_view bytes) override;
  // Ends the printout: closes the file, or gives the job to the spooler. Nothing printed: nothing
  // happens. Also for the fatal path, to hand over what was printed so far.
  void EndJob() override;

 private:
  [[noreturn]] void ThrowFault(int error) const;
  // Writes the first `size` bytes that the plain file has not got yet.
  void WriteHeld(std::size_t size);
  void Spool(std::string_view job);

  // Writes every byte to the device; a device that takes nothing for deviceTimeout_ is a fault.
  void WriteToDevice(std::string_view bytes);

  std::optional<std::string> path_;
  std::string spooler_;
  Duration deviceTimeout_;
  UniqueFd file_;
  bool plainFile_ = false;  // file_ is a regular file, written in blocks
  std::string job_;         // the printout so far, for the spooler; for a plain file, what it has not got
};

}  // namespace platform
