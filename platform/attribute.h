// PC text attributes: background and blink in the high four bits, foreground in the low four.
#pragma once

#include <cstdint>

namespace platform {

inline constexpr std::uint8_t kBlinkBit = 0x80;

// Builds the attribute for a foreground of 0 to 15 (+ 16 blinks) on a background of 0 to 7.
constexpr std::uint8_t MakeAttribute(int foreground, int background) {
  return static_cast<std::uint8_t>(((background & 7) << 4) | (foreground & 15) |
                                   (foreground & 16 ? kBlinkBit : 0));
}

constexpr int Foreground(std::uint8_t attribute) { return attribute & 15; }
constexpr int Background(std::uint8_t attribute) { return (attribute >> 4) & 7; }
constexpr bool Blinks(std::uint8_t attribute) { return (attribute & kBlinkBit) != 0; }

}  // namespace platform
