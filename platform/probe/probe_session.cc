// Runs the terminal probe on a pseudo-terminal inside libvterm and reads back what it shows.
#include "platform/probe/probe_session.h"

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace probe {
namespace {

using SteadyClock = std::chrono::steady_clock;

}  // namespace

ProbeSession::ProbeSession(const ProbeOptions& options) : rows_(options.rows), columns_(options.columns) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows_);
  size.ws_col = static_cast<unsigned short>(columns_);
  // The size is set as the pty is made, so the probe finds it right from its first query.
  if (::openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) std::abort();
  ::tcgetattr(slave_, &initial_);
  vt_ = vterm_new(rows_, columns_);
  vterm_set_utf8(vt_, 1);
  screen_ = vterm_obtain_screen(vt_);
  // Without an alternate buffer libvterm refuses the switch and altScreen_ would stay false.
  vterm_screen_enable_altscreen(screen_, 1);
  callbacks_.settermprop = OnTermProp;
  callbacks_.bell = OnBell;
  // libvterm keeps the pointer to the callbacks, not a copy, so they are a member that lives as
  // long as the session. They are set before the reset so that the properties it reports arrive
  // here.
  vterm_screen_set_callbacks(screen_, &callbacks_, this);
  vterm_screen_reset(screen_, 1);

  pid_ = ::fork();
  // The child must lead a new session before TIOCSCTTY can make the slave its controlling
  // terminal. If the exec fails it leaves with 127, through _exit so that the test's exit handlers
  // do not run twice.
  if (pid_ == 0) {
    ::setsid();
    ::ioctl(slave_, TIOCSCTTY, 0);
    ::dup2(slave_, 0);
    ::dup2(slave_, 1);
    ::dup2(slave_, 2);
    ::close(master_);
    // A slave numbered 0 to 2 is itself one of the standard streams just set up and must stay
    // open.
    if (slave_ > 2) ::close(slave_);
    // putenv keeps the string it is given, so each setting is a copy that is not freed.
    for (const std::string& setting : options.env) ::putenv(::strdup(setting.c_str()));
    std::vector<char*> argv = {const_cast<char*>(TERMINAL_PROBE)};
    for (const std::string& arg : options.args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    ::execv(TERMINAL_PROBE, argv.data());
    ::_exit(127);
  }
}

ProbeSession::~ProbeSession() {
  // A stored exit code means WaitExit has already reaped the child, and its pid may belong to
  // another process by now.
  if (!exitCode_) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  vterm_free(vt_);
  ::close(master_);
  ::close(slave_);
}

// Runs inside vterm_input_write, so the state the tests read changes only as output is pumped.
int ProbeSession::OnTermProp(VTermProp prop, VTermValue* value, void* user) {
  auto* session = static_cast<ProbeSession*>(user);
  switch (prop) {
    case VTERM_PROP_ALTSCREEN: session->altScreen_ = value->boolean != 0; break;
    case VTERM_PROP_CURSORVISIBLE: session->cursorVisible_ = value->boolean != 0; break;
    case VTERM_PROP_MOUSE: session->mouseMode_ = value->number; break;
    default: break;
  }
  return 1;
}

int ProbeSession::OnBell(void* user) {
  ++static_cast<ProbeSession*>(user)->bells_;
  return 1;
}

void ProbeSession::Send(std::string_view bytes) {
  // A write may take only part of the bytes, so the rest is offered again; an error ends the
  // sending without a report.
  while (!bytes.empty()) {
    const ssize_t written = ::write(master_, bytes.data(), bytes.size());
    if (written <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

void ProbeSession::Resize(int rows, int columns) {
  // Row and Dump loop over these, so they have to change together with the emulator's size.
  // Setting the pty's size then makes the kernel send SIGWINCH to the foreground process group.
  rows_ = rows;
  columns_ = columns;
  vterm_set_size(vt_, rows, columns);
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  ::ioctl(master_, TIOCSWINSZ, &size);
}

void ProbeSession::Signal(int signalNumber) { ::kill(pid_, signalNumber); }

void ProbeSession::Pump(std::chrono::milliseconds wait) {
  pollfd fd = {master_, POLLIN, 0};
  // At most one read per call: output beyond 8192 bytes takes further calls.
  if (::poll(&fd, 1, static_cast<int>(wait.count())) <= 0) return;
  char buffer[8192];
  const ssize_t count = ::read(master_, buffer, sizeof buffer);
  if (count > 0) vterm_input_write(vt_, buffer, static_cast<std::size_t>(count));
}

bool ProbeSession::WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
  const SteadyClock::time_point end = SteadyClock::now() + timeout;
  // The condition is tested before the clock, so one that already holds succeeds even with a zero
  // timeout.
  while (!condition()) {
    if (SteadyClock::now() >= end) return false;
    Pump(std::chrono::milliseconds(20));
  }
  return true;
}

bool ProbeSession::WaitForText(int row, int column, std::u32string_view text) {
  // Column 7 starts at index 6. substr stops at the row's end, so text that would run past the
  // edge does not match.
  return WaitUntil([&] { return Row(row).substr(static_cast<std::size_t>(column - 1), text.size()) == text; });
}

std::optional<int> ProbeSession::WaitExit(std::chrono::milliseconds timeout) {
  // Waiting through WaitUntil keeps reading the master, so a probe with much left to write is not
  // stuck on a full pty. The result is ignored because exitCode_ tells whether it ended.
  WaitUntil(
      [&] {
        // A child can be reaped only once, so later calls answer from the stored code.
        if (exitCode_) return true;
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) != pid_) return false;
        // Death by SIGTERM, signal 15, gives 143.
        exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return true;
      },
      timeout);
  // What it wrote last.
  for (int i = 0; i < 5; ++i) Pump(std::chrono::milliseconds(20));
  return exitCode_;
}

VTermScreenCell ProbeSession::Cell(int row, int column) const {
  VTermScreenCell cell{};
  // libvterm counts from 0: row 25, column 80 is {24, 79}.
  vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell);
  return cell;
}

std::u32string ProbeSession::Row(int row) const {
  std::u32string text;
  for (int column = 1; column <= columns_; ++column) {
    const VTermScreenCell cell = Cell(row, column);
    // An empty cell becomes a space, and each cell gives exactly one character, so index and
    // column stay in step.
    text += cell.chars[0] == 0 ? U' ' : static_cast<char32_t>(cell.chars[0]);
  }
  return text;
}

std::string ProbeSession::Dump() const {
  std::string text;
  for (int row = 0; row < rows_; ++row) {
    char line[1024];
    // The rectangle is start row, end row, start column, end column, from 0 with the ends
    // excluded.
    const std::size_t length = vterm_screen_get_text(screen_, line, sizeof line, VTermRect{row, row + 1, 0, columns_});
    text.append(line, length).append("\n");
  }
  return text;
}

termios ProbeSession::SlaveTermios() const {
  // The session's own slave descriptor still answers after the probe has exited, which lets a test
  // check what it left behind.
  termios now{};
  ::tcgetattr(slave_, &now);
  return now;
}

bool SameTermios(const termios& a, const termios& b) {
  // Other control characters and the line speeds are not compared.
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
         a.c_cc[VMIN] == b.c_cc[VMIN] && a.c_cc[VTIME] == b.c_cc[VTIME];
}

}  // namespace probe
