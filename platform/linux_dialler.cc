// The dialler on Linux: the program MAPLECARDS_DIALER names, started without a shell, off the terminal.
#include "platform/linux_dialler.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <utility>

#include "platform/unique_fd.h"

extern char** environ;

namespace platform {
namespace {

using Kind = DialOutcome::Kind;

// The signals this program ignores (SIGPIPE, SIGXFSZ): an ignored signal stays ignored across
// exec, and the dialler is to get them as any program started from a shell does.
sigset_t IgnoredSignals() {
  sigset_t ignored;
  ::sigemptyset(&ignored);
  for (int signal = 1; signal < NSIG; ++signal) {
    struct sigaction action {};
    if (signal != SIGKILL && signal != SIGSTOP && ::sigaction(signal, nullptr, &action) == 0 &&
        (action.sa_flags & SA_SIGINFO) == 0 && action.sa_handler == SIG_IGN) {
      ::sigaddset(&ignored, signal);
    }
  }
  return ignored;
}

// Starts the program with its one argument; the errno of a start that failed, else 0.
int Start(const std::string& program, std::string_view number, pid_t& pid) {
  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  ::posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  ::posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  ::posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  // Nothing else of this program's: not the terminal, not the address file.
  ::posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
  posix_spawnattr_t attributes;
  ::posix_spawnattr_init(&attributes);
  sigset_t none;
  ::sigemptyset(&none);
  ::posix_spawnattr_setsigmask(&attributes, &none);
  const sigset_t ignored = IgnoredSignals();
  ::posix_spawnattr_setsigdefault(&attributes, &ignored);
  ::posix_spawnattr_setflags(&attributes,
                             POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  std::string name = program;
  std::string argument(number);
  char* argv[] = {name.data(), argument.data(), nullptr};
  const int error = ::posix_spawnp(&pid, name.c_str(), &actions, &attributes, argv, environ);
  ::posix_spawnattr_destroy(&attributes);
  ::posix_spawn_file_actions_destroy(&actions);
  return error;
}

// Blocks until the child ends or the time is up; true when it has ended. A kernel without
// pidfd_open (before Linux 5.3) gives no way to wait with a limit: the child is left to run.
bool WaitForEnd(pid_t pid, Duration limit) {
  UniqueFd process(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
  if (!process.valid()) return false;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    const auto left = std::max(Duration{0}, Duration{deadline - std::chrono::steady_clock::now()});
    pollfd ended{process.get(), POLLIN, 0};
    const int polled =
        ::poll(&ended, 1, static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(left).count()));
    if (polled > 0) return true;
    // A resize or another signal wakes the poll: the screen is repainted when the program waits.
    if (polled < 0 && errno == EINTR) continue;
    return false;
  }
}

DialOutcome OutcomeOf(int status) {
  if (WIFEXITED(status)) {
    if (WEXITSTATUS(status) == 0) return {};
    return {Kind::kFailed, WEXITSTATUS(status)};
  }
  return {Kind::kKilled, WTERMSIG(status)};
}

}  // namespace

LinuxDialler::LinuxDialler(std::string program, Duration endWait)
    : program_(std::move(program)), endWait_(endWait) {}

LinuxDialler LinuxDialler::FromEnvironment() {
  const char* program = std::getenv("MAPLECARDS_DIALER");
  return LinuxDialler(program == nullptr ? std::string() : std::string(program));
}

LinuxDialler::~LinuxDialler() { ReapEnded(); }

void LinuxDialler::ReapEnded() {
  std::erase_if(running_, [](pid_t pid) {
    int status = 0;
    return ::waitpid(pid, &status, WNOHANG) != 0;
  });
}

DialOutcome LinuxDialler::Dial(std::string_view number) {
  ReapEnded();
  pid_t pid = 0;
  if (const int error = Start(program_, number, pid); error != 0) return {Kind::kNotStarted, error};
  if (!WaitForEnd(pid, endWait_)) {
    running_.push_back(pid);
    return {};
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return OutcomeOf(status);
}

}  // namespace platform
