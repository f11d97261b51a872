// The terminal session: raw mode, the terminal's description, the alternate screen and mouse
// tracking.
#include "platform/terminal_session.h"

#include <fcntl.h>
#include <langinfo.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/fatal_error.h"
#include "platform/own_terminal.h"
#include "platform/terminal_type.h"

namespace platform {
namespace {

// xterm's any-motion mouse tracking with SGR reports.
constexpr std::string_view kMouseOn = "\x1b[?1003h\x1b[?1006h";
constexpr std::string_view kMouseOff = "\x1b[?1006l\x1b[?1003l";

UniqueFd OpenControllingTerminal() { return UniqueFd(::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC)); }

}  // namespace

bool TerminalSession::HasTerminal() {
  return (::isatty(STDIN_FILENO) && ::isatty(STDOUT_FILENO)) || OpenControllingTerminal().valid();
}

TerminalSession::TerminalSession(bool monochromeWanted) {
  if (SessionSignalsArmed()) throw FatalError("The terminal is in use", "terminal");
  OpenTerminal();
  ReadDescription(monochromeWanted);
  SetRawMode();
  PrepareLeavingBytes();
  active_ = true;
  InstallSessionSignals({inputFd_, outputFd_, wakePipe_[1].get(), original_, raw_, leaving_});
}

TerminalSession::~TerminalSession() {
  Restore();
  RestoreSessionSignals();
}

void TerminalSession::OpenTerminal() {
  if (::isatty(STDIN_FILENO) && ::isatty(STDOUT_FILENO)) {
    inputFd_ = STDIN_FILENO;
    outputFd_ = STDOUT_FILENO;
  } else {
    ownedTty_ = OpenControllingTerminal();
    if (!ownedTty_.valid()) throw FatalError("No terminal", "terminal");
    inputFd_ = outputFd_ = ownedTty_.get();
  }
  NoteProgramTerminal(inputFd_, outputFd_);
  if (::tcgetattr(inputFd_, &original_) != 0) {
    throw FatalError("Device fault: terminal: " + ErrnoText(errno), "terminal");
  }
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
    throw FatalError("Device fault: terminal: " + ErrnoText(errno), "terminal");
  }
  wakePipe_[0].Reset(fds[0]);
  wakePipe_[1].Reset(fds[1]);
}

void TerminalSession::ReadDescription(bool monochromeWanted) {
  // The description is read once; nothing is sent to the terminal before it is known to do.
  if (!LoadTerminalDescription(outputFd_))
    throw FatalError("Unknown terminal type: " + ShownTermName(std::getenv("TERM")), "terminal");
  capabilities_ = TerminalCapabilities::FromLoadedDescription();
  RequireCursorAddressing(capabilities_);
  mode_ = ChooseColourMode(capabilities_.colours, capabilities_.SetsColours(), monochromeWanted);
  utf8_ = std::strcmp(::nl_langinfo(CODESET), "UTF-8") == 0;
}

void TerminalSession::SetRawMode() {
  termios raw{};
  ::tcgetattr(inputFd_, &raw);
  // No echo, no line editing, no signals from keys (Ctrl-C is byte 3), no flow control, CR as 13.
  raw.c_iflag &=
      ~static_cast<tcflag_t>(IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT | PARMRK | INPCK);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag = (raw.c_cflag & ~static_cast<tcflag_t>(CSIZE | PARENB)) | CS8;
  // A line feed only moves the cursor down, so that the renderer may use it.
  raw.c_oflag &= ~static_cast<tcflag_t>(ONLCR);
  // A read returns at once with what is there: the program polls before it reads.
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  ::tcsetattr(inputFd_, TCSANOW, &raw);
  raw_ = raw;
  termios output{};
  lineFeedMoves_ = ::tcgetattr(outputFd_, &output) == 0 &&
                   ((output.c_oflag & OPOST) == 0 || (output.c_oflag & ONLCR) == 0);
}

void TerminalSession::PrepareLeavingBytes() {
  const TerminalCapabilities& c = capabilities_;
  starting_ = Bytes(c.smcup);
  starting_ += kMouseOn;
  leaving_ = kMouseOff;
  leaving_ += Bytes(c.sgr0);
  if (mode_ != ColourMode::kMonochrome) leaving_ += Bytes(c.op);
  leaving_ += Bytes(c.cnorm);
  // The shape is changed only where the terminal's own can be put back.
  if (!c.ss.empty()) leaving_ += Bytes(c.se);
  leaving_ += Bytes(c.rmcup);
}

void TerminalSession::Restore() noexcept {
  if (!active_) return;
  DeferSignals defer;
  active_ = false;
  DisarmSessionSignals();
  // Without an alternate screen the program's last screen stays: the shell goes on below it.
  if (capabilities_.rmcup.empty() && size_.rows > 0) {
    WriteAll(outputFd_, Bytes(capabilities_.sgr0) + Parameters(capabilities_.cup, size_.rows - 1, 0));
  }
  WriteAll(outputFd_, leaving_);
  ::tcsetattr(inputFd_, TCSADRAIN, &original_);
}

void TerminalSession::Write(std::string_view bytes) {
  if (bytes.empty()) return;
  DeferSignals defer;
  WriteAll(outputFd_, bytes);
}

void TerminalSession::DrainWake() {
  char buffer[64];
  while (::read(WakeFd(), buffer, sizeof buffer) == static_cast<ssize_t>(sizeof buffer)) {
  }
}

SignalNews TerminalSession::TakeSignals() { return TakeSignalNews(); }

TerminalSize TerminalSession::UpdateSize() {
  winsize window{};
  if (::ioctl(outputFd_, TIOCGWINSZ, &window) == 0 && window.ws_row > 0 && window.ws_col > 0) {
    size_ = {window.ws_row, window.ws_col};
  } else if (size_.rows == 0) {
    // The size the description gives, where the kernel knows none.
    size_ = {std::max(capabilities_.descriptionRows, 1), std::max(capabilities_.descriptionColumns, 1)};
  }
  return size_;
}

void TerminalSession::RequestSize(int rows, int columns) {
  WriteAll(outputFd_, "\x1b[8;" + std::to_string(rows) + ";" + std::to_string(columns) + "t");
}

void TerminalSession::Resume() {
  // The handler put raw mode back already; a stop from outside the program's own handler (a
  // debugger, SIGSTOP) did not.
  ::tcsetattr(inputFd_, TCSANOW, &raw_);
}

}  // namespace platform
