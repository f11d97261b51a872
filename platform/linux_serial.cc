// The serial ports on Linux: port 1 and 2 are the devices (or files) MAPLECARDS_COM1 and _COM2 name.
#include "platform/linux_serial.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>

#include "platform/own_data_files.h"
#include "platform/unique_fd.h"

namespace platform {
namespace {

using SteadyClock = std::chrono::steady_clock;

// How often a port is looked at while its output drains.
constexpr std::chrono::milliseconds kDrainLook{10};

int MillisecondsUntil(SteadyClock::time_point deadline) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - SteadyClock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

std::string Setting(const char* name, const char* fallback) {
  const char* value = std::getenv(name);
  return value != nullptr && value[0] != '\0' ? value : fallback;
}

// 9600 baud, 8 data bits, no parity, one stop bit, raw; the line stays up when the port closes.
void SetUpLine(int fd) {
  termios line{};
  if (::tcgetattr(fd, &line) != 0) return;
  ::cfmakeraw(&line);
  ::cfsetispeed(&line, B9600);
  ::cfsetospeed(&line, B9600);
  line.c_cflag &= ~static_cast<tcflag_t>(PARENB | CSTOPB | CSIZE | HUPCL | CRTSCTS);
  line.c_cflag |= CS8 | CREAD | CLOCAL;
  ::tcsetattr(fd, TCSANOW, &line);
}

// Writes with poll until every byte is out or the deadline passes.
bool WriteBefore(int fd, std::string_view bytes, SteadyClock::time_point deadline) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
      continue;
    }
    if (written < 0 && errno == EINTR) continue;
    if (written < 0 && errno != EAGAIN) return false;
    pollfd port = {fd, POLLOUT, 0};
    const int timeout = MillisecondsUntil(deadline);
    if (timeout == 0) return false;
    if (::poll(&port, 1, timeout) < 0 && errno != EINTR) return false;
  }
  return true;
}

// Lets a terminal device send what it holds, until the deadline; what is left then is dropped,
// so that closing the port does not wait for it.
void DrainBefore(int fd, SteadyClock::time_point deadline) {
  int waiting = 0;
  while (::ioctl(fd, TIOCOUTQ, &waiting) == 0 && waiting > 0 && MillisecondsUntil(deadline) > 0) {
    ::poll(nullptr, 0, static_cast<int>(kDrainLook.count()));
  }
  if (waiting > 0) ::tcflush(fd, TCOFLUSH);
}

}  // namespace

LinuxSerial::LinuxSerial(std::string port1, std::string port2) : ports_{std::move(port1), std::move(port2)} {}

LinuxSerial LinuxSerial::FromEnvironment() {
  return LinuxSerial(Setting("MAPLECARDS_COM1", "/dev/ttyS0"), Setting("MAPLECARDS_COM2", "/dev/ttyS1"));
}

void LinuxSerial::Send(int port, std::string_view bytes) {
  if (port < 1 || port > 2) return;
  const SteadyClock::time_point deadline = SteadyClock::now() + kGiveUpTime;
  // Never created; a plain file that exists is appended to.
  UniqueFd fd(::open(ports_[port - 1].c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_APPEND | O_CLOEXEC));
  if (!fd.valid()) return;
  if (std::optional<FatalError> fault =
          ProgramsOwnFault(fd.get(), ports_[port - 1], "com" + std::to_string(port))) {
    throw *fault;
  }
  const bool terminal = ::isatty(fd.get()) != 0;
  if (terminal) SetUpLine(fd.get());
  WriteBefore(fd.get(), bytes, deadline);
  if (terminal) DrainBefore(fd.get(), deadline);
}

}  // namespace platform
