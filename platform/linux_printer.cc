// The printer on Linux: a file or device named by MAPLECARDS_PRINTER, else the print spooler (lp).
#include "platform/linux_printer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <utility>

#include "platform/cp437.h"
#include "platform/fatal_error.h"
#include "platform/own_data_files.h"

extern char** environ;

namespace platform {
namespace {

constexpr const char* kWhere = "printer";

// Whether a path lies in /dev, where nothing may be created: its directory is looked at as the
// system resolves it, so "../dev/x" and links into /dev count too.
bool UnderDev(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::string directory = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  char resolved[PATH_MAX];
  const std::string real = ::realpath(directory.c_str(), resolved) != nullptr ? resolved : directory;
  return real == "/dev" || real.rfind("/dev/", 0) == 0;
}

// What the spooler said, as one line for the fatal report.
std::string OneLine(std::string text) {
  for (char& c : text) {
    if (c == '\n' || c == '\r' || c == '\t') c = ' ';
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// CUPS's text filter reads UTF-8: each code page 437 byte goes as the character the PC prints
// for it, except the line ends and the form feed, which stay the controls they are.
std::string SpoolerText(std::string_view job) {
  std::string text;
  text.reserve(job.size());
  for (const char c : job) {
    const auto b = static_cast<std::uint8_t>(c);
    if ((b >= 0x20 && b < 0x7F) || b == '\r' || b == '\n' || b == '\f') {
      text.push_back(c);
      continue;
    }
    AppendUtf8(text, Cp437ToUnicode(b));
  }
  return text;
}

struct Pipe {
  UniqueFd read;
  UniqueFd write;
};

Pipe MakePipe() {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) {
    throw FatalError("Device fault: printer spooler: " + ErrnoText(errno), kWhere);
  }
  return {UniqueFd(fds[0]), UniqueFd(fds[1])};
}

}  // namespace

LinuxPrinter::LinuxPrinter(std::optional<std::string> path, std::string spooler, Duration deviceTimeout)
    : path_(std::move(path)), spooler_(std::move(spooler)), deviceTimeout_(deviceTimeout) {}

LinuxPrinter LinuxPrinter::FromEnvironment() {
  const char* path = std::getenv("MAPLECARDS_PRINTER");
  if (path == nullptr || path[0] == '\0') return LinuxPrinter(std::nullopt);
  return LinuxPrinter(std::string(path));
}

void LinuxPrinter::ThrowFault(int error) const {
  throw FatalError("Device fault: " + *path_ + ": " + ErrnoText(error), kWhere);
}

void LinuxPrinter::Write(std::string_view bytes) {
  if (bytes.empty()) return;
  if (!path_) {
    job_.append(bytes);
    return;
  }
  if (!file_.valid()) {
    // Without blocking, so that a device that never takes the bytes (or a FIFO without a reader)
    // cannot hang the program.
    int flags = O_WRONLY | O_APPEND | O_NOCTTY | O_CLOEXEC | O_NONBLOCK;
    if (!UnderDev(*path_)) flags |= O_CREAT;
    file_.Reset(::open(path_->c_str(), flags, 0666));
    if (!file_.valid()) ThrowFault(errno);
    if (std::optional<FatalError> fault = ProgramsOwnFault(file_.get(), *path_, kWhere)) {
      file_.Reset();
      throw *fault;
    }
    struct stat status {};
    plainFile_ = ::fstat(file_.get(), &status) == 0 && S_ISREG(status.st_mode);
  }
  if (!plainFile_) {
    WriteToDevice(bytes);
    return;
  }
  job_.append(bytes);
  // Whole blocks only, so that every write fills whole pages of the file.
  if (job_.size() >= kFileBlock) WriteHeld(job_.size() / kFileBlock * kFileBlock);
}

void LinuxPrinter::WriteToDevice(std::string_view bytes) {
  const int timeoutMs =
      static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(deviceTimeout_).count());
  while (!bytes.empty()) {
    const ssize_t written = ::write(file_.get(), bytes.data(), bytes.size());
    if (written > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
      continue;
    }
    if (written < 0 && errno == EINTR) continue;
    if (written < 0 && errno != EAGAIN && errno != EWOULDBLOCK) ThrowFault(errno);
    pollfd ready{file_.get(), POLLOUT, 0};
    const int polled = ::poll(&ready, 1, timeoutMs);
    if (polled < 0 && errno == EINTR) continue;
    if (polled < 0) ThrowFault(errno);
    if (polled == 0) {
      // What the device still holds would only keep its close waiting.
      if (::isatty(file_.get())) ::tcflush(file_.get(), TCOFLUSH);
      throw FatalError("Device timeout: " + *path_ + ": the printer took no bytes for " +
                           std::to_string(timeoutMs / 1000) + " seconds",
                       kWhere);
    }
  }
}

void LinuxPrinter::WriteHeld(std::size_t size) {
  const int error = WriteAll(file_.get(), std::string_view(job_).substr(0, size));
  job_.erase(0, size);
  if (error != 0) ThrowFault(error);
}

void LinuxPrinter::EndJob() {
  if (path_) {
    if (!job_.empty()) WriteHeld(job_.size());
    if (const int error = file_.Close(); error != 0) ThrowFault(error);
    return;
  }
  if (job_.empty()) return;
  // The job leaves the printer whatever the spooler makes of it.
  Spool(SpoolerText(std::exchange(job_, {})));
}

void LinuxPrinter::Spool(std::string_view job) {
  // The spooler's standard input and its output (both streams, kept off the screen).
  Pipe input = MakePipe();
  Pipe output = MakePipe();
  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  ::posix_spawn_file_actions_adddup2(&actions, input.read.get(), STDIN_FILENO);
  ::posix_spawn_file_actions_adddup2(&actions, output.write.get(), STDOUT_FILENO);
  ::posix_spawn_file_actions_adddup2(&actions, output.write.get(), STDERR_FILENO);
  std::string program = spooler_;
  char* argv[] = {program.data(), nullptr};
  pid_t pid = 0;
  const int spawnError = ::posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv, environ);
  ::posix_spawn_file_actions_destroy(&actions);
  if (spawnError == ENOENT) throw FatalError("Printer spooler not found: " + spooler_, kWhere);
  if (spawnError != 0) throw FatalError("Device fault: " + spooler_ + ": " + ErrnoText(spawnError), kWhere);
  input.read.Reset();
  output.write.Reset();
  ::fcntl(input.write.get(), F_SETFL, O_NONBLOCK);

  // Feed the job while reading what the spooler says, so that neither side waits on the other.
  // A spooler that stops reading shows as EPIPE rather than ending the program.
  ::signal(SIGPIPE, SIG_IGN);
  std::string_view rest = job;
  std::string said;
  std::array<char, 1024> buffer;
  while (output.read.valid() || input.write.valid()) {
    // A closed descriptor (-1) is left out by poll.
    std::array<pollfd, 2> fds = {{{output.read.get(), POLLIN, 0}, {input.write.get(), POLLOUT, 0}}};
    if (::poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (fds[1].revents != 0) {
      const ssize_t written =
          ::write(input.write.get(), rest.data(), std::min<std::size_t>(rest.size(), 65536));
      if (written > 0) rest.remove_prefix(static_cast<std::size_t>(written));
      if ((written < 0 && errno != EINTR && errno != EAGAIN) || rest.empty()) input.write.Reset();
    }
    if (fds[0].revents != 0) {
      const ssize_t count = ::read(output.read.get(), buffer.data(), buffer.size());
      if (count > 0) said.append(buffer.data(), static_cast<std::size_t>(count));
      if (count == 0 || (count < 0 && errno != EINTR)) output.read.Reset();
    }
  }
  input.write.Reset();
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return;
  said = OneLine(said);
  if (said.empty()) {
    said = spooler_ + (WIFEXITED(status) ? " exited with status " + std::to_string(WEXITSTATUS(status))
                                         : " ended by signal " + std::to_string(WTERMSIG(status)));
  }
  throw FatalError(said, kWhere);
}

}  // namespace platform
