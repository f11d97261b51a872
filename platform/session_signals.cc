// The signals of the terminal session: every way out leaves the terminal as it was found.
//
// The handlers only take async-signal-safe steps: they write the leaving bytes prepared by the
// session (mouse tracking off, attributes off, cursor shown, alternate screen left) and put the
// saved termios back.
#include "platform/session_signals.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string_view>

#include "platform/unique_fd.h"

namespace platform {
namespace {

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

// The signals held back while an update is written and while a handler runs: every one that can come
// from outside.
// Made once: every update holds them back.
const sigset_t& HeldBackSignals() {
  static const sigset_t kSet = [] {
    sigset_t set;
    sigemptyset(&set);
    for (int signalNumber : kSessionSignals) sigaddset(&set, signalNumber);
    for (int signalNumber : kOtherEndingSignals) sigaddset(&set, signalNumber);
    for (int signalNumber = SIGRTMIN; signalNumber <= SIGRTMAX; ++signalNumber) sigaddset(&set, signalNumber);
    return set;
  }();
  return kSet;
}

// Async-signal-safe: the prepared leaving bytes, then the termios the session found.
void LeaveTerminal() {
  if (!gSignals.active) return;
  // WriteAll takes only write and errno: safe in a handler.
  WriteAll(gSignals.outputFd, std::string_view(gSignals.leaving.data(), gSignals.leavingLength));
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

}  // namespace

DeferSignals::DeferSignals() : HeldSignals(HeldBackSignals()) {}

void InstallSessionSignals(const LeavingPlan& plan) {
  const std::size_t length = std::min(plan.leaving.size(), gSignals.leaving.size());
  std::memcpy(gSignals.leaving.data(), plan.leaving.data(), length);
  gSignals.leavingLength = length;
  gSignals.ttyFd = plan.ttyFd;
  gSignals.outputFd = plan.outputFd;
  gSignals.wakeFd = plan.wakeFd;
  gSignals.original = plan.original;
  gSignals.raw = plan.raw;
  gSignals.resized = 0;
  gSignals.continued = 0;
  gSignals.active = 1;

  const sigset_t heldBack = HeldBackSignals();
  // One call a signal sets the handler and fetches the old one; the signals are held meanwhile,
  // so that one ignored at the start, put back at once, is never handled (and one that comes is
  // dropped by SIG_IGN). The faults are not held: the kernel would end the program on one.
  sigset_t all;
  sigset_t before;
  ::sigfillset(&all);
  for (int signalNumber : kFaultSignals) ::sigdelset(&all, signalNumber);
  ::sigprocmask(SIG_BLOCK, &all, &before);
  const auto install = [&](int signalNumber, void (*handler)(int), int flags, bool keepIgnored) {
    struct sigaction& previous = gPreviousActions[static_cast<std::size_t>(signalNumber)];
    struct sigaction action {};
    action.sa_mask = heldBack;
    action.sa_handler = handler;
    action.sa_flags = flags;
    ::sigaction(signalNumber, &action, &previous);
    // A signal ignored when the program started (nohup, no job control) stays ignored.
    if (keepIgnored && previous.sa_handler == SIG_IGN) {
      ::sigaction(signalNumber, &previous, nullptr);
      return;
    }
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
  ::sigprocmask(SIG_SETMASK, &before, nullptr);
  gPreviousTerminate = std::set_terminate(OnTerminate);
  static const bool atExitRegistered = std::atexit([] { LeaveTerminal(); }) == 0;
  (void)atExitRegistered;
}

void RestoreSessionSignals() {
  for (std::size_t signalNumber = 0; signalNumber < gChanged.size(); ++signalNumber) {
    if (!gChanged[signalNumber]) continue;
    ::sigaction(static_cast<int>(signalNumber), &gPreviousActions[signalNumber], nullptr);
    gChanged[signalNumber] = false;
  }
  ::sigaltstack(&gPreviousStack, nullptr);
  std::set_terminate(gPreviousTerminate);
}

bool SessionSignalsArmed() { return gSignals.active != 0; }

void DisarmSessionSignals() { gSignals.active = 0; }

SignalNews TakeSignalNews() {
  SignalNews news;
  news.resized = gSignals.resized != 0;
  gSignals.resized = 0;
  news.continued = gSignals.continued != 0;
  gSignals.continued = 0;
  return news;
}

}  // namespace platform
