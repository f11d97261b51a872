// Runs a program on a pseudo-terminal inside libvterm and reads back what it shows.
#include "testing/pty_session.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace pty {

PtySession::PtySession(const SessionOptions& options)
    : emulator_(std::make_unique<TerminalEmulator>(options.rows, options.columns)),
      recordOutput_(options.recordOutput) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(options.rows);
  size.ws_col = static_cast<unsigned short>(options.columns);
  if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) throw std::runtime_error("openpty failed");
  // Not into the programs of other sessions: a stray slave there would outlive this one.
  fcntl(master_, F_SETFD, FD_CLOEXEC);
  fcntl(slave_, F_SETFD, FD_CLOEXEC);
  tcgetattr(slave_, &initial_);
  pid_ = fork();
  if (pid_ < 0) {
    close(master_);
    close(slave_);
    throw std::runtime_error("fork failed");
  }
  if (pid_ == 0) {
    // The slave as the controlling terminal of a session of its own, on stdin, stdout and stderr.
    setsid();
    ioctl(slave_, TIOCSCTTY, 0);
    dup2(slave_, 0);
    dup2(slave_, 1);
    dup2(slave_, 2);
    if (!options.workdir.empty() && chdir(options.workdir.c_str()) != 0) _exit(126);
    for (const std::string& setting : options.env) {
      std::size_t eq = setting.find('=');
      setenv(setting.substr(0, eq).c_str(), setting.substr(eq + 1).c_str(), 1);
    }
    std::vector<char*> args;
    for (const std::string& a : options.argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
}

PtySession::~PtySession() {
  if (!exitCode_ && pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  close(master_);
  close(slave_);
}

void PtySession::Send(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = write(master_, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
    } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
      return;
    } else {
      // The program may itself be stuck writing to a full pty; taking its output lets it go on and
      // read.
      Pump(10);
    }
  }
}

void PtySession::MousePress(int button, int row, int column) {
  // SGR mouse report, column before row: button 0 at row 5, column 12 sends "0;12;5M". A release
  // ends in "m".
  Send("\x1b[<" + std::to_string(button) + ";" + std::to_string(column) + ";" + std::to_string(row) + "M");
}

void PtySession::MouseRelease(int button, int row, int column) {
  Send("\x1b[<" + std::to_string(button) + ";" + std::to_string(column) + ";" + std::to_string(row) + "m");
}

void PtySession::MouseMove(int row, int column, int heldButton) {
  // 32 marks motion and 3 means no button: a bare move sends 35, a drag with button 0 sends 32.
  int code = 32 + (heldButton < 0 ? 3 : heldButton);
  Send("\x1b[<" + std::to_string(code) + ";" + std::to_string(column) + ";" + std::to_string(row) + "M");
}

void PtySession::Pump(int timeoutMs) {
  pollfd pfd{master_, POLLIN, 0};
  if (poll(&pfd, 1, timeoutMs) <= 0) return;
  char buffer[8192];
  for (;;) {
    ssize_t n = read(master_, buffer, sizeof buffer);
    if (n <= 0) break;
    outputBytes_ += static_cast<std::size_t>(n);
    if (recordOutput_) recorded_.append(buffer, static_cast<std::size_t>(n));
    emulator_->Write(std::string_view(buffer, static_cast<std::size_t>(n)));
  }
  // Answers the terminal gives the program (cursor position reports and the like).
  const std::string replies = emulator_->TakeReplies();
  if (!replies.empty()) Send(replies);
}

// The condition is tested before the clock, so even a zero timeout tests it once. It is not tested
// again after Drain, which may change the screen further.
bool PtySession::WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (condition()) {
      // The rest of the update that made it true.
      Drain();
      return true;
    }
    if (std::chrono::steady_clock::now() >= deadline) return false;
    Pump(20);
  }
}

// Ends at the first 40 ms wait that brings no new byte.
void PtySession::Drain() {
  std::size_t before;
  do {
    before = outputBytes_;
    Pump(40);
  } while (outputBytes_ != before);
}

bool PtySession::WaitForText(int row, int column, std::string_view text, std::chrono::milliseconds timeout) {
  std::string wanted(text);
  // Row gives UTF-8, so text must be UTF-8 too; the comparison is by bytes.
  return WaitUntil([&] { return Row(row, column).compare(0, wanted.size(), wanted) == 0; }, timeout);
}

// Pumps for the whole time whatever arrives; unlike in Drain, output does not prolong it.
void PtySession::Settle(std::chrono::milliseconds quiet) {
  auto end = std::chrono::steady_clock::now() + quiet;
  while (std::chrono::steady_clock::now() < end) Pump(10);
}

termios PtySession::SlaveTermios() const {
  termios now{};
  // The session keeps its own slave descriptor open, so this works even after the program has
  // ended.
  tcgetattr(slave_, &now);
  return now;
}

void PtySession::Resize(int rows, int columns) {
  emulator_->Resize(rows, columns);
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  ioctl(master_, TIOCSWINSZ, &size);
}

void PtySession::Signal(int signal) {
  if (pid_ > 0 && !exitCode_) kill(pid_, signal);
}

void PtySession::SignalProgram(int signal) {
  std::ifstream children("/proc/" + std::to_string(pid_) + "/task/" + std::to_string(pid_) + "/children");
  pid_t child = 0;
  // Signals the first child of the started process, or that process itself when no child can be
  // read.
  if (children >> child && child > 0) {
    kill(child, signal);
  } else {
    Signal(signal);
  }
}

std::optional<int> PtySession::WaitExit(std::chrono::milliseconds timeout) {
  // A child can be reaped only once, so later calls answer from the stored code.
  if (exitCode_) return exitCode_;
  auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    // Keeps a program with much left to write from blocking on a full pty before it can exit.
    Pump(20);
    int status = 0;
    pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
      // What it wrote last: the pty hands the slave's output on to the master a moment later.
      Drain();
      // Death by a signal is reported as in a shell: SIGKILL, 9, gives 137.
      exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      return exitCode_;
    }
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
  }
}

bool SameTermios(const termios& a, const termios& b) {
  // Of the control characters only VMIN and VTIME count; differences in the others are ignored.
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && a.c_cc[VMIN] == b.c_cc[VMIN] && a.c_cc[VTIME] == b.c_cc[VTIME];
}

char ProcessState(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  const std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // The name in parentheses may itself hold blanks or ')', so the last one counts: "42 (a) b) S 1"
  // gives 'S'. A process that is gone gives '?'.
  const std::size_t close = text.rfind(')');
  return close == std::string::npos || close + 2 >= text.size() ? '?' : text[close + 2];
}

}  // namespace pty
