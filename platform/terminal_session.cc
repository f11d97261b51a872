// The terminal session: raw mode, ncurses on the alternate screen, mouse tracking and the signals
// that must leave the terminal as it was found.
#include "platform/terminal_session.h"

#include <fcntl.h>
#include <langinfo.h>
#include <sys/ioctl.h>
#include <termcap.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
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

// What the signal handlers need, prepared while the session starts: plain data only.
struct SignalState {
  volatile sig_atomic_t active = 0;
  volatile sig_atomic_t resized = 0;
  volatile sig_atomic_t continued = 0;
  int ttyFd = -1;
  int outputFd = -1;
  int wakeFd = -1;
  termios original{};
  termios raw{};
  std::array<char, 512> leaving{};
  std::size_t leavingLength = 0;
};

SignalState gSignals;

constexpr std::array<int, 6> kSessionSignals = {SIGTERM, SIGHUP, SIGINT, SIGTSTP, SIGCONT, SIGWINCH};
// Every other signal whose default ends the program and that can come from outside at any
// moment; with the real-time signals, the handlers leave the terminal on them too.
constexpr std::array<int, 10> kOtherEndingSignals = {SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM,   SIGVTALRM,
                                                     SIGPROF, SIGIO,   SIGPWR,  SIGSTKFLT, SIGXCPU};
// The signals of a fault in the program itself: handled on a stack of their own (the fault may
// be an overflow of the program's stack) and never held back, since a fault while one is held
// back ends the program at once.
constexpr std::array<int, 7> kFaultSignals = {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS};
// The two that become error returns instead of ending the program.
constexpr std::array<int, 2> kIgnoredSignals = {SIGPIPE, SIGXFSZ};

std::array<struct sigaction, NSIG> gPreviousActions;
std::array<bool, NSIG> gChanged{};
stack_t gPreviousStack{};
std::terminate_handler gPreviousTerminate = nullptr;
alignas(16) std::array<char, 64 * 1024> gFaultStack;

// The signals held back while curses writes and while a handler runs: every one that can come
// from outside.
sigset_t HeldBackSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int signalNumber : kSessionSignals) sigaddset(&set, signalNumber);
  for (int signalNumber : kOtherEndingSignals) sigaddset(&set, signalNumber);
  for (int signalNumber = SIGRTMIN; signalNumber <= SIGRTMAX; ++signalNumber) sigaddset(&set, signalNumber);
  return set;
}

void WriteFromHandler(int fd, const char* data, std::size_t length) {
  while (length > 0) {
    const ssize_t written = ::write(fd, data, length);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    data += written;
    length -= static_cast<std::size_t>(written);
  }
}

// Async-signal-safe: the prepared leaving bytes, then the termios the session found.
void LeaveTerminal() {
  if (!gSignals.active) return;
  WriteFromHandler(gSignals.outputFd, gSignals.leaving.data(), gSignals.leavingLength);
  ::tcsetattr(gSignals.ttyFd, TCSANOW, &gSignals.original);
}

void Wake() {
  const char byte = 0;
  [[maybe_unused]] const ssize_t ignored = ::write(gSignals.wakeFd, &byte, 1);
}

void OnTerminatingSignal(int signalNumber) {
  LeaveTerminal();
  gSignals.active = 0;
  struct sigaction defaultAction {};
  defaultAction.sa_handler = SIG_DFL;
  sigemptyset(&defaultAction.sa_mask);
  ::sigaction(signalNumber, &defaultAction, nullptr);
  ::raise(signalNumber);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signalNumber);
  ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

void OnStop(int) {
  const int savedErrno = errno;
  const bool wasActive = gSignals.active != 0;
  LeaveTerminal();
  ::raise(SIGSTOP);
  if (wasActive) {
    // Going on: keys are raw again at once; the program repaints when it next waits.
    ::tcsetattr(gSignals.ttyFd, TCSANOW, &gSignals.raw);
    gSignals.continued = 1;
    Wake();
  }
  errno = savedErrno;
}

void OnContinue(int) {
  const int savedErrno = errno;
  gSignals.continued = 1;
  Wake();
  errno = savedErrno;
}

void OnResize(int) {
  const int savedErrno = errno;
  gSignals.resized = 1;
  Wake();
  errno = savedErrno;
}

[[noreturn]] void OnTerminate() {
  LeaveTerminal();
  gSignals.active = 0;
  if (gPreviousTerminate != nullptr) gPreviousTerminate();
  std::abort();
}

// The terminfo string, padding worked out, as the bytes that reach the terminal.
std::string TerminfoBytes(const char* name) {
  static std::string* collector = nullptr;
  char* capability = ::tigetstr(name);
  if (capability == nullptr || capability == reinterpret_cast<char*>(-1)) return {};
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

}  // namespace

std::string CursorShapeBytes(int shape) {
  const auto present = [](const char* capability) {
    return capability != nullptr && capability != reinterpret_cast<char*>(-1);
  };
  char* setShape = ::tigetstr("Ss");
  if (!present(setShape) || !present(::tigetstr("Se"))) return {};
  return ::tiparm(setShape, shape);
}

DeferSignals::DeferSignals() {
  const sigset_t set = HeldBackSignals();
  ::pthread_sigmask(SIG_BLOCK, &set, &previous_);
}

DeferSignals::~DeferSignals() { ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }

bool TerminalSession::HasTerminal() {
  return (::isatty(STDIN_FILENO) && ::isatty(STDOUT_FILENO)) || OpenControllingTerminal().valid();
}

TerminalSession::TerminalSession(bool monochromeWanted) {
  if (gSignals.active) throw FatalError("The terminal is in use", "terminal");
  try {
    OpenTerminal();
    StartCurses(monochromeWanted);
    SetRawMode();
    output_.TakeOver(::fileno(cursesOut_), outputFd_);
    PrepareLeavingBytes();
    active_ = true;
    gSignals.active = 1;
    InstallSignalHandlers();
    WriteAll(outputFd_, kMouseOn);
  } catch (...) {
    Restore();
    if (screen_ != nullptr) ::delscreen(screen_);
    if (cursesOut_ != nullptr) std::fclose(cursesOut_);
    if (cursesIn_ != nullptr) std::fclose(cursesIn_);
    throw;
  }
}

TerminalSession::~TerminalSession() {
  Restore();
  RestoreSignalHandlers();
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
  RequireCursorAddressing(outputFd_);
  // The kernel's idea of the window size wins over LINES and COLUMNS left in the environment.
  ::use_tioctl(TRUE);
  screen_ = ::newterm(nullptr, cursesOut_, cursesIn_);
  if (screen_ == nullptr)
    throw FatalError("Unknown terminal type: " + ShownTermName(std::getenv("TERM")), "terminal");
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
    mode_ = ChooseColourMode(COLORS, COLOR_PAIRS, false);
    for (int n = 0; n < PairCount(mode_); ++n) {
      const PairColours pair = PairAt(mode_, n);
      ::init_pair(pair.pair, pair.foreground, pair.background);
    }
  }
  utf8_ = std::strcmp(::nl_langinfo(CODESET), "UTF-8") == 0;
}

void TerminalSession::SetRawMode() {
  termios raw{};
  ::tcgetattr(inputFd_, &raw);
  // No echo, no line editing, no signals from keys (Ctrl-C is byte 3), no flow control, CR as 13.
  raw.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT | PARMRK | INPCK);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag = (raw.c_cflag & ~static_cast<tcflag_t>(CSIZE | PARENB)) | CS8;
  // A line feed only moves the cursor down (curses never writes one; the output filter may).
  raw.c_oflag &= ~static_cast<tcflag_t>(ONLCR);
  // A read returns at once with what is there: the program polls before it reads.
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  ::tcsetattr(inputFd_, TCSANOW, &raw);
  ::def_prog_mode();
  gSignals.raw = raw;
}

void TerminalSession::PrepareLeavingBytes() {
  std::string leaving(kMouseOff);
  leaving += TerminfoBytes("sgr0");
  if (mode_ != ColourMode::kMonochrome) leaving += TerminfoBytes("op");
  leaving += TerminfoBytes("cnorm");
  if (!CursorShapeBytes(1).empty()) shapeRestore_ = TerminfoBytes("Se");
  leaving += shapeRestore_;
  leaving += TerminfoBytes("rmcup");
  leaving.resize(std::min(leaving.size(), gSignals.leaving.size()));
  std::memcpy(gSignals.leaving.data(), leaving.data(), leaving.size());
  gSignals.leavingLength = leaving.size();
  gSignals.ttyFd = inputFd_;
  gSignals.outputFd = outputFd_;
  gSignals.wakeFd = wakePipe_[1].get();
  gSignals.original = original_;
  gSignals.resized = 0;
  gSignals.continued = 0;
}

void TerminalSession::InstallSignalHandlers() {
  const sigset_t heldBack = HeldBackSignals();
  const auto install = [&](int signalNumber, void (*handler)(int), int flags, bool keepIgnored) {
    ::sigaction(signalNumber, nullptr, &gPreviousActions[static_cast<std::size_t>(signalNumber)]);
    // A signal ignored when the program started (nohup, no job control) stays ignored.
    if (keepIgnored && gPreviousActions[static_cast<std::size_t>(signalNumber)].sa_handler == SIG_IGN) return;
    struct sigaction action {};
    action.sa_mask = heldBack;
    action.sa_handler = handler;
    action.sa_flags = flags;
    ::sigaction(signalNumber, &action, nullptr);
    gChanged[static_cast<std::size_t>(signalNumber)] = true;
  };
  for (int signalNumber : {SIGTERM, SIGHUP, SIGINT}) install(signalNumber, OnTerminatingSignal, 0, true);
  for (int signalNumber : kOtherEndingSignals) install(signalNumber, OnTerminatingSignal, 0, true);
  for (int signalNumber = SIGRTMIN; signalNumber <= SIGRTMAX; ++signalNumber) {
    install(signalNumber, OnTerminatingSignal, 0, true);
  }
  stack_t faultStack{};
  faultStack.ss_sp = gFaultStack.data();
  faultStack.ss_size = gFaultStack.size();
  const bool ownStack = ::sigaltstack(&faultStack, &gPreviousStack) == 0;
  for (int signalNumber : kFaultSignals)
    install(signalNumber, OnTerminatingSignal, ownStack ? SA_ONSTACK : 0, false);
  install(SIGTSTP, OnStop, 0, true);
  install(SIGCONT, OnContinue, SA_RESTART, false);
  install(SIGWINCH, OnResize, SA_RESTART, false);
  // A closed pipe and a file-size limit show as EPIPE and EFBIG, which the callers report.
  for (int signalNumber : kIgnoredSignals) install(signalNumber, SIG_IGN, 0, false);
  gPreviousTerminate = std::set_terminate(OnTerminate);
  static const bool atExitRegistered = std::atexit([] { LeaveTerminal(); }) == 0;
  (void)atExitRegistered;
}

void TerminalSession::RestoreSignalHandlers() {
  for (std::size_t signalNumber = 0; signalNumber < gChanged.size(); ++signalNumber) {
    if (!gChanged[signalNumber]) continue;
    ::sigaction(static_cast<int>(signalNumber), &gPreviousActions[signalNumber], nullptr);
    gChanged[signalNumber] = false;
  }
  ::sigaltstack(&gPreviousStack, nullptr);
  std::set_terminate(gPreviousTerminate);
}

void TerminalSession::Restore() noexcept {
  if (!active_) return;
  DeferSignals defer;
  active_ = false;
  gSignals.active = 0;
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

SignalNews TerminalSession::TakeSignals() {
  SignalNews news;
  news.resized = gSignals.resized != 0;
  gSignals.resized = 0;
  news.continued = gSignals.continued != 0;
  gSignals.continued = 0;
  return news;
}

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
  ::tcsetattr(inputFd_, TCSANOW, &gSignals.raw);
  ::reset_prog_mode();
  WriteAll(outputFd_, kMouseOn);
}

}  // namespace platform
