// No serial port and no printer may be the program's own terminal, under whatever name.
#include "platform/own_terminal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "platform/fatal_error.h"
#include "platform/linux_printer.h"
#include "platform/linux_serial.h"
#include "platform/unique_fd.h"
#include "testing/scratch_files.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// The bytes the pty's other side has, without waiting long.
std::string Pending(int master) {
  std::string bytes;
  char buffer[256];
  pollfd fd = {master, POLLIN, 0};
  // Each read waits up to 100 ms, so an empty result means the master stayed silent that long, and
  // a full buffer is followed by another round.
  while (::poll(&fd, 1, 100) > 0) {
    const ssize_t count = ::read(master, buffer, sizeof buffer);
    if (count <= 0) break;
    bytes.append(buffer, static_cast<std::size_t>(count));
  }
  return bytes;
}

TEST(OwnTerminalTest, APortOrPrinterThatIsTheProgramsTerminalIsADeviceFault) {
  int master = -1;
  int slave = -1;
  ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  UniqueFd masterFd(master);
  UniqueFd slaveFd(slave);
  const std::string terminal = ::ttyname(slave);
  const test_support::TestDirectory scratch;
  const fs::path link = scratch.path() / "terminal_link";
  fs::create_symlink(terminal, link);
  // The pty stands in for the program's terminal on both descriptors. The check compares device
  // numbers of opened descriptors, so the symlink leads to the same device as the path.
  NoteProgramTerminal(slave, slave);

  const struct {
    const char* what;
    std::string path;
  } kNames[] = {{"the terminal's path", terminal}, {"a symlink to it", link.string()}};
  for (const auto& name : kNames) {
    SCOPED_TRACE(name.what);
    // Each device is built inside its lambda, so a fault from the constructor and one from the
    // write are caught alike.
    const std::function<void()> uses[] = {
        [&] { LinuxSerial(name.path, "/nonexistent").Send(1, "atdt5551234\r\n"); },
        [&] { LinuxPrinter(name.path).Write("\x1b[2Jprinted"); },
    };
    for (const auto& use : uses) {
      try {
        use();
        ADD_FAILURE() << "the device was used";
      } catch (const FatalError& error) {
        // The message carries the name as given: the symlink case expects the link's path, not its
        // target.
        EXPECT_EQ(std::string(error.what()), "Device fault: " + name.path + ": the program's own terminal");
      }
      // The refusal has to come before any output, so nothing may have reached the master.
      EXPECT_EQ(Pending(master), "");
    }
  }

  // Another terminal is a port like any other.
  NoteProgramTerminal(-1, -1);
  // fstat fails on -1, so the call above leaves nothing noted and the same pty now takes the
  // bytes.
  LinuxSerial(terminal, "/nonexistent").Send(1, "atdt5551234\r\n");
  EXPECT_EQ(Pending(master), "atdt5551234\r\n");
}

TEST(OwnTerminalTest, TheControllingTerminalIsTheProgramsUnderAnyName) {
  // Opening /dev/tty fails in a process without a controlling terminal, as in many build
  // environments, hence the skip.
  UniqueFd tty(::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC));
  if (!tty.valid()) GTEST_SKIP() << "no controlling terminal here";
  EXPECT_TRUE(IsProgramTerminal(tty.get()));
  UniqueFd plain(::open("/dev/null", O_RDWR | O_CLOEXEC));
  // /dev/null is a character device too, so it gets past the first check and is turned down by
  // isatty.
  EXPECT_FALSE(IsProgramTerminal(plain.get()));
}

}  // namespace
}  // namespace platform
