// The terminal session: raw mode, ncurses on the alternate screen and mouse tracking, given back
// on every way out.
#pragma once

#include <curses.h>
#include <termios.h>

#include <cstdio>
#include <string>

#include "platform/curses_output.h"
#include "platform/curses_style.h"
#include "platform/session_signals.h"
#include "platform/unique_fd.h"

namespace platform {

struct TerminalSize {
  int rows = 0;
  int columns = 0;
};

// The bytes that give the cursor a shape (terminfo Ss, DECSCUSR: 1 blinking block, 3 blinking
// underline); both empty when the terminal cannot set the shape or cannot put its own back (Se).
// The session sends Se on every way out.
struct CursorShapes {
  std::string block;
  std::string line;
};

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
  // none that curses knows or one that cannot move the cursor (dumb).
  explicit TerminalSession(bool monochromeWanted);
  ~TerminalSession();
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  // Whether stdin and stdout are a terminal, or /dev/tty can be opened.
  static bool HasTerminal();

  // Leaves the terminal as it was found; later calls do nothing.
  void Restore() noexcept;
  bool Active() const { return active_; }

  int InputFd() const { return inputFd_; }
  int OutputFd() const { return outputFd_; }
  // Readable when a signal has news: then DrainWake empties it, and TakeSignals tells the news
  // (from the handlers' flags, without a system call).
  int WakeFd() const { return wakePipe_[0].get(); }
  void DrainWake();
  SignalNews TakeSignals();

  // Where curses writes; whoever makes curses write sends it on.
  CursesOutput& Output() { return output_; }
  ColourMode Mode() const { return mode_; }
  bool Utf8() const { return utf8_; }
  const CursorShapes& ShapeBytes() const { return shapes_; }

  // The terminal's size as the kernel knows it now, with curses told of it.
  TerminalSize UpdateSize();
  // Asks the terminal (xterm's window-size request) to become that large.
  void RequestSize(int rows, int columns);
  // Takes the display back after the program was stopped: raw mode, alternate screen, mouse.
  void Resume();

 private:
  void OpenTerminal();
  void StartCurses(bool monochromeWanted);
  void SetRawMode();
  // The bytes that give the terminal back, ready before any signal can need them.
  void PrepareLeavingBytes();

  bool active_ = false;
  UniqueFd ownedTty_;  // /dev/tty when stdin and stdout are not the terminal
  int inputFd_ = -1;
  int outputFd_ = -1;
  termios original_{};
  termios raw_{};
  std::string leaving_;
  UniqueFd wakePipe_[2];
  CursesOutput output_;
  std::FILE* cursesOut_ = nullptr;
  std::FILE* cursesIn_ = nullptr;
  SCREEN* screen_ = nullptr;
  ColourMode mode_ = ColourMode::kMonochrome;
  bool utf8_ = false;
  CursorShapes shapes_;
  std::string shapeRestore_;  // Se, when the cursor's shape may be changed
};

}  // namespace platform
