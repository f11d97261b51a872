// The signals of the terminal session: every way out leaves the terminal as it was found.
#pragma once

#include <signal.h>
#include <termios.h>

#include <string_view>

#include "platform/held_signals.h"

namespace platform {

// What the signal handlers have seen since the last look.
struct SignalNews {
  bool resized = false;
  bool continued = false;  // the program was stopped and goes on: the display is lost
};

// What the handlers need to give the terminal back, prepared while the session starts.
struct LeavingPlan {
  int ttyFd = -1;
  int outputFd = -1;
  int wakeFd = -1;           // written to when a signal has news
  termios original{};        // put back on the way out
  termios raw{};             // put back when a stopped program goes on
  std::string_view leaving;  // mouse tracking off, attributes off, cursor shown, alternate screen left
};

// Hands the plan to the handlers (which copy it into plain data) and installs them: every
// signal whose default ends the program leaves the terminal and then ends it by that signal
// (SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGABRT, the faults, the real-time signals and the rest),
// as do std::terminate and exit; SIGPIPE and SIGXFSZ are ignored. SIGTSTP leaves the terminal,
// stops the program and, when it goes on, puts raw mode back; SIGWINCH and SIGCONT only note
// what happened and wake the program through wakeFd. One session at a time.
void InstallSessionSignals(const LeavingPlan& plan);
// Whether a session's handlers are armed.
bool SessionSignalsArmed();
// From now on the handlers leave the terminal alone: the session gave it back itself.
void DisarmSessionSignals();
// Puts back the signal actions, the signal stack and the terminate handler found at install.
void RestoreSessionSignals();
// What the handlers noted since the last call.
SignalNews TakeSignalNews();

// Holds the session's signals back while an update is written, so that the handlers' bytes never land in
// the middle of an escape sequence.
class DeferSignals : public HeldSignals {
 public:
  DeferSignals();
};

}  // namespace platform
