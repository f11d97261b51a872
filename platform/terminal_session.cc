// The terminal session: the one owner of the program's terminal, which takes it over and gives it
// back on every way out.
#include "platform/terminal_session.h"

#include <fcntl.h>
#include <langinfo.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/fatal_error.h"
#include "platform/raw_mode.h"
#include "platform/screen_handover.h"
#include "platform/terminal_type.h"

namespace platform {
namespace {

[[noreturn]] void ThrowTerminalFault(int error) {
  throw FatalError("Device fault: terminal: " + ErrnoText(error), "terminal");
}

}  // namespace

TerminalSession::TerminalSession(bool monochromeWanted) {
  if (SessionSignalsArmed()) throw FatalError("The terminal is in use", "terminal");
  terminal_ = OpenProgramTerminal();
  if (::tcgetattr(InputFd(), &original_) != 0) ThrowTerminalFault(errno);
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) ThrowTerminalFault(errno);
  wakePipe_[0].Reset(fds[0]);
  wakePipe_[1].Reset(fds[1]);
  // The description is read once; nothing is sent to the terminal before it is known to do.
  capabilities_ = ReadTerminalType(OutputFd());
  mode_ = ChooseColourMode(capabilities_.colours, capabilities_.SetsColours(), monochromeWanted);
  utf8_ = std::strcmp(::nl_langinfo(CODESET), "UTF-8") == 0;
  raw_ = RawMode(original_);
  ::tcsetattr(InputFd(), TCSANOW, &raw_);
  lineFeedMoves_ = LineFeedOnlyMoves(OutputFd());
  starting_ = StartingBytes(capabilities_);
  leaving_ = LeavingBytes(capabilities_, mode_);
  active_ = true;
  InstallSessionSignals({InputFd(), OutputFd(), wakePipe_[1].get(), original_, raw_, leaving_});
}

TerminalSession::~TerminalSession() {
  Restore();
  RestoreSessionSignals();
}

void TerminalSession::Restore() noexcept {
  if (!active_) return;
  DeferSignals defer;
  active_ = false;
  DisarmSessionSignals();
  WriteAll(OutputFd(), BelowLastScreen(capabilities_, size_.rows));
  WriteAll(OutputFd(), leaving_);
  ::tcsetattr(InputFd(), TCSADRAIN, &original_);
}

void TerminalSession::Write(std::string_view bytes) {
  if (bytes.empty()) return;
  DeferSignals defer;
  WriteAll(OutputFd(), bytes);
}

void TerminalSession::DrainWake() {
  char buffer[64];
  while (::read(WakeFd(), buffer, sizeof buffer) == static_cast<ssize_t>(sizeof buffer)) {
  }
}

SignalNews TerminalSession::TakeSignals() { return TakeSignalNews(); }

TerminalSize TerminalSession::UpdateSize() {
  return size_ = MeasureTerminal(OutputFd(), size_, capabilities_);
}

void TerminalSession::RequestSize(int rows, int columns) { WriteAll(OutputFd(), SizeRequest(rows, columns)); }

void TerminalSession::Resume() {
  // The handler put raw mode back already; a stop from outside the program's own handler (a
  // debugger, SIGSTOP) did not.
  ::tcsetattr(InputFd(), TCSANOW, &raw_);
}

}  // namespace platform
