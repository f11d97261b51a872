// PC text attributes: background and blink in the high four bits, foreground in the low four.
#pragma once

#include <cstdint>

namespace platform {

// The 16 PC text colours; only the first eight can be backgrounds. Unscoped, so that a colour is
// the number that SetColour and MakeAttribute take.
enum Colour : int {
  kBlack = 0,
  kBlue = 1,
  kGreen = 2,
  kCyan = 3,
  kRed = 4,
  kMagenta = 5,
  kBrown = 6,
  kLightGrey = 7,
  kDarkGrey = 8,
  kLightBlue = 9,
  kLightGreen = 10,
  kLightCyan = 11,
  kLightRed = 12,
  kLightMagenta = 13,
  kYellow = 14,
  kBrightWhite = 15,
};

// A foreground that blinks: the colour + 16.
constexpr int Blinking(Colour colour) { return colour + 16; }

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
