// The platform tests' terminals: a description loaded by name, as the session loads TERM's.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "platform/terminal_capabilities.h"

namespace platform::testing {

// The description of `term`, for a terminal on /dev/null.
inline TerminalCapabilities LoadDescription(const std::string& term) {
  const int fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  const bool loaded = LoadTerminalDescription(term.c_str(), fd);
  ::close(fd);
  EXPECT_TRUE(loaded) << "no terminfo description of " << term << " (ncurses-term has the rarer ones)";
  return TerminalCapabilities::FromLoadedDescription();
}

}  // namespace platform::testing
