// The printer on Linux: a file or device named by MAPLECARDS_PRINTER, else the print spooler (lp).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/devices.h"
#include "platform/unique_fd.h"

namespace platform {

// With a path, every Write is appended to it at once (the file is opened with the first byte of
// a printout and closed at its end; a missing file is created, except under /dev). Without one,
// the printout is kept and handed to `lp` as one job at EndJob. Failures throw
// FatalError(..., "printer").
class LinuxPrinter : public Printer {
 public:
  explicit LinuxPrinter(std::optional<std::string> path, std::string spooler = "lp");
  // The printer that MAPLECARDS_PRINTER names, or the spooler when it is not set (or empty).
  static LinuxPrinter FromEnvironment();

  void Write(std::string_view bytes) override;
  // Ends the printout: closes the file, or gives the job to the spooler. Nothing printed: nothing
  // happens. Also for the fatal path, to hand over what was printed so far.
  void EndJob() override;

 private:
  [[noreturn]] void ThrowFault(int error) const;
  void Spool(std::string_view job);

  std::optional<std::string> path_;
  std::string spooler_;
  UniqueFd file_;
  std::string job_;  // the printout so far, for the spooler
};

}  // namespace platform
