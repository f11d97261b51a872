// The terminal session: raw mode, ncurses on the alternate screen and mouse tracking.
#include "platform/terminal_session.h"

#include <fcntl.h>
#include <langinfo.h>
#include <sys/ioctl.h>
#include <termcap.h>
#include <unistd.h>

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

// The terminfo string, padding worked out, as the bytes that reach the terminal.
std::string TerminfoBytes(const char* name) {
  static std::string* collector = nullptr;
  const char* capability = TerminfoString(name);
  if (capability == nullptr) return {};
  std::string bytes;
  collector = &bytes;
  ::tputs(capability, 1, [](int c) {
    collector->push_back(static_cast<char>(c));
    return c;
  });
  collector = nullptr;
  return bytes;
}

UniqueFd OpenControllingTerminal() { return UniqueFd(::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC)); }

std::FILE* OpenStream(int fd, const char* mode) {
  const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (copy < 0) return nullptr;
  std::FILE* stream = ::fdopen(copy, mode);
  if (stream == nullptr) ::close(copy);
  return stream;
}

CursorShapes ReadCursorShapes() {
  const char* setShape = TerminfoString("Ss");
  if (setShape == nullptr || TerminfoString("Se") == nullptr) return {};
  // tiparm answers in one buffer of its own.
  CursorShapes shapes;
  shapes.block = ::tiparm(setShape, 1);
  shapes.line = ::tiparm(setShape, 3);
  return shapes;
}

}  // namespace

bool TerminalSession::HasTerminal() {
  return (::isatty(STDIN_FILENO) && ::isatty(STDOUT_FILENO)) || OpenControllingTerminal().valid();
}

TerminalSession::TerminalSession(bool monochromeWanted) {
  if (SessionSignalsArmed()) throw FatalError("The terminal is in use", "terminal");
  try {
    OpenTerminal();
    StartCurses(monochromeWanted);
    SetRawMode();
    output_.TakeOver(::fileno(cursesOut_), outputFd_);
    PrepareLeavingBytes();
    active_ = true;
    InstallSessionSignals({inputFd_, outputFd_, wakePipe_[1].get(), original_, raw_, leaving_});
    // With the first screen, so that the terminal gets one write.
    if (!output_.SendBeforeNextUpdate(kMouseOn)) WriteAll(outputFd_, kMouseOn);
  } catch (...) {
    Restore();
    if (screen_ != nullptr) {
      // newterm has put the terminal in cbreak mode; it goes back as it was found.
      ::tcsetattr(inputFd_, TCSADRAIN, &original_);
      ::delscreen(screen_);
    }
    if (cursesOut_ != nullptr) std::fclose(cursesOut_);
    if (cursesIn_ != nullptr) std::fclose(cursesIn_);
    throw;
  }
}

TerminalSession::~TerminalSession() {
  Restore();
  RestoreSessionSignals();
  ::delscreen(screen_);
  std::fclose(cursesOut_);
  std::fclose(cursesIn_);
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

void TerminalSession::StartCurses(bool monochromeWanted) {
  cursesOut_ = OpenStream(outputFd_, "w");
  cursesIn_ = OpenStream(inputFd_, "r");
  if (cursesOut_ == nullptr || cursesIn_ == nullptr) {
    throw FatalError("Device fault: terminal: " + ErrnoText(errno), "terminal");
  }
  // The kernel's idea of the window size wins over LINES and COLUMNS left in the environment.
  ::use_tioctl(TRUE);
  screen_ = ::newterm(nullptr, cursesOut_, cursesIn_);
  if (screen_ == nullptr)
    throw FatalError("Unknown terminal type: " + ShownTermName(std::getenv("TERM")), "terminal");
  // Checked on the description newterm read, which is read once: curses has sent nothing yet.
  RequireCursorAddressing();
  ::raw();
  ::noecho();
  ::nonl();
  // The program reads the terminal itself; curses must not stop an update to look at input.
  ::typeahead(-1);
  ::intrflush(stdscr, FALSE);
  ::scrollok(stdscr, FALSE);
  ::leaveok(stdscr, FALSE);
  if (!monochromeWanted && ::has_colors()) {
    ::start_color();
    // The renderer defines each pair when it first draws with it.
    mode_ = ChooseColourMode(COLORS, COLOR_PAIRS, false);
  }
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
  // A line feed only moves the cursor down (curses never writes one; the output filter may).
  raw.c_oflag &= ~static_cast<tcflag_t>(ONLCR);
  // A read returns at once with what is there: the program polls before it reads.
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  ::tcsetattr(inputFd_, TCSANOW, &raw);
  ::def_prog_mode();
  raw_ = raw;
}

void TerminalSession::PrepareLeavingBytes() {
  leaving_ = kMouseOff;
  leaving_ += TerminfoBytes("sgr0");
  if (mode_ != ColourMode::kMonochrome) leaving_ += TerminfoBytes("op");
  leaving_ += TerminfoBytes("cnorm");
  shapes_ = ReadCursorShapes();
  if (!shapes_.block.empty()) shapeRestore_ = TerminfoBytes("Se");
  leaving_ += shapeRestore_;
  leaving_ += TerminfoBytes("rmcup");
}

void TerminalSession::Restore() noexcept {
  if (!active_) return;
  DeferSignals defer;
  active_ = false;
  DisarmSessionSignals();
  ::endwin();
  output_.Finish();
  WriteAll(outputFd_, kMouseOff);
  WriteAll(outputFd_, shapeRestore_);
  ::tcsetattr(inputFd_, TCSADRAIN, &original_);
}

void TerminalSession::DrainWake() {
  char buffer[64];
  while (::read(WakeFd(), buffer, sizeof buffer) == static_cast<ssize_t>(sizeof buffer)) {
  }
}

SignalNews TerminalSession::TakeSignals() { return TakeSignalNews(); }

TerminalSize TerminalSession::UpdateSize() {
  winsize window{};
  TerminalSize size{LINES, COLS};
  if (::ioctl(outputFd_, TIOCGWINSZ, &window) == 0 && window.ws_row > 0 && window.ws_col > 0) {
    size = {window.ws_row, window.ws_col};
  }
  if (size.rows != LINES || size.columns != COLS) ::resizeterm(size.rows, size.columns);
  return size;
}

void TerminalSession::RequestSize(int rows, int columns) {
  WriteAll(outputFd_, "\x1b[8;" + std::to_string(rows) + ";" + std::to_string(columns) + "t");
}

void TerminalSession::Resume() {
  DeferSignals defer;
  // curses learns that the display was given away; its next update takes it back whole.
  ::endwin();
  // The stop left the terminal with the leaving bytes, whatever curses had set.
  output_.Forget();
  output_.Send();
  // curses no longer writes to the terminal itself, so raw mode is put back here.
  ::tcsetattr(inputFd_, TCSANOW, &raw_);
  WriteAll(outputFd_, kMouseOn);
}

}  // namespace platform
