// The terminal session: the one owner of the program's terminal, which takes it over and gives it
// back on every way out.
#pragma once

#include <termios.h>

#include <string>
#include <string_view>

#include "platform/cell_look.h"
#include "platform/own_terminal.h"
#include "platform/session_signals.h"
#include "platform/terminal_capabilities.h"
#include "platform/terminal_size.h"
#include "platform/unique_fd.h"

namespace platform {

// Sets the session up in its constructor and undoes it in Restore (also called by the destructor,
// std::terminate, exit and the handler of every signal whose default ends the program, which
// then ends it by that signal: SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGABRT, the faults, the
// real-time signals and the rest; SIGPIPE and SIGXFSZ are ignored; see session_signals.h).
// One session at a time.
//
// SIGTSTP leaves the terminal the same way, stops the program and, when it goes on, puts raw mode
// back; the repaint is left to the program (Resume). SIGWINCH and SIGCONT only note what happened
// and wake the program through the self-pipe (WakeFd).
class TerminalSession {
 public:
  // Throws FatalError, leaving the terminal untouched, when there is no terminal or TERM names
  // none that terminfo knows or one that cannot move the cursor (dumb).
  explicit TerminalSession(bool monochromeWanted);
  ~TerminalSession();
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  // Leaves the terminal as it was found; later calls do nothing.
  void Restore() noexcept;
  bool Active() const { return active_; }

  int InputFd() const { return terminal_.inputFd; }
  int OutputFd() const { return terminal_.outputFd; }
  // Readable when a signal has news: then DrainWake empties it, and TakeSignals tells the news
  // (from the handlers' flags, without a system call).
  int WakeFd() const { return wakePipe_[0].get(); }
  void DrainWake();
  SignalNews TakeSignals();

  const TerminalCapabilities& Capabilities() const { return capabilities_; }
  ColourMode Mode() const { return mode_; }
  bool Utf8() const { return utf8_; }
  // Whether a line feed only moves the cursor down (the output does not add a carriage return).
  bool LineFeedMoves() const { return lineFeedMoves_; }
  // What takes the display before the first screen and after a stop: the alternate screen and
  // mouse tracking; they go out with that screen, in one write.
  const std::string& StartBytes() const { return starting_; }

  // Writes to the terminal, the session's signals held back meanwhile so that the handlers'
  // bytes never land inside an escape sequence. A failed write (the terminal has gone) loses
  // the bytes; the next wait sees the hang-up.
  void Write(std::string_view bytes);

  // The terminal's size as the kernel knows it now.
  TerminalSize UpdateSize();
  // Asks the terminal (xterm's window-size request) to become that large.
  void RequestSize(int rows, int columns);
  // Takes the terminal back after the program was stopped: raw mode; the caller repaints
  // everything after StartBytes.
  void Resume();

 private:
  bool active_ = false;
  ProgramTerminal terminal_;
  termios original_{};
  termios raw_{};
  // The bytes that take the display and give it back, ready before any signal can need them.
  std::string starting_;
  std::string leaving_;
  UniqueFd wakePipe_[2];
  TerminalCapabilities capabilities_;
  ColourMode mode_ = ColourMode::kMonochrome;
  bool utf8_ = false;
  bool lineFeedMoves_ = false;
  TerminalSize size_;
};

}  // namespace platform
