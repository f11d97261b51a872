// Signals held back for a while: one that comes meanwhile takes effect when the hold ends.
#pragma once

#include <signal.h>

#include <initializer_list>

namespace platform {

class HeldSignals {
 public:
  explicit HeldSignals(const sigset_t& signals);
  HeldSignals(std::initializer_list<int> signals);
  ~HeldSignals();
  HeldSignals(const HeldSignals&) = delete;
  HeldSignals& operator=(const HeldSignals&) = delete;

 private:
  sigset_t previous_{};
};

}  // namespace platform
