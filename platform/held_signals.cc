// Signals held back for a while: one that comes meanwhile takes effect when the hold ends.
#include "platform/held_signals.h"

#include <pthread.h>

namespace platform {
namespace {

sigset_t SetOf(std::initializer_list<int> signals) {
  sigset_t set;
  sigemptyset(&set);
  for (const int signalNumber : signals) sigaddset(&set, signalNumber);
  return set;
}

}  // namespace

HeldSignals::HeldSignals(const sigset_t& signals) { ::pthread_sigmask(SIG_BLOCK, &signals, &previous_); }

HeldSignals::HeldSignals(std::initializer_list<int> signals) : HeldSignals(SetOf(signals)) {}

HeldSignals::~HeldSignals() { ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }

}  // namespace platform
