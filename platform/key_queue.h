// The type-ahead queue of decoded PC keystrokes and the two BIOS keyboard-flag bytes.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <string>

namespace platform {

// A keystroke is one character for an ordinary key, or NUL and the PC scan code for an extended key.
class KeyQueue {
 public:
  void Push(std::string key) { keys_.push_back(std::move(key)); }
  // The oldest waiting keystroke, or an empty text when none waits. Never waits.
  std::string Pop() {
    if (keys_.empty()) return {};
    std::string key = std::move(keys_.front());
    keys_.pop_front();
    return key;
  }
  std::size_t Size() const { return keys_.size(); }
  bool Empty() const { return keys_.empty(); }
  void Clear() { keys_.clear(); }

  // The two keyboard-flag bytes: a terminal has none, so they live in memory only.
  std::array<std::uint8_t, 2>& ShiftFlags() { return shiftFlags_; }

 private:
  std::deque<std::string> keys_;
  std::array<std::uint8_t, 2> shiftFlags_{0, 0};
};

}  // namespace platform
