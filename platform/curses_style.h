// How a screen cell looks on a curses terminal: colour pair, video attributes and glyph.
#pragma once

#include <curses.h>

#include <cstdint>

#include "platform/text_screen.h"

namespace platform {

// What the terminal can show of the PC's sixteen colours.
enum class ColourMode {
  kMonochrome,         // no colours (or none wanted): video attributes only
  kEightColours,       // 8 colours, bright forms as bold; pairs bg x 8 + fg + 1
  kEightColoursTight,  // 8 colours and only 64 pairs: black on black takes pair 63 (see below)
  kSixteenColours,     // 16 colours or more; pairs bg x 16 + fg + 1
};

// The mode for a terminal with that many colours and pairs (0 colours: none).
ColourMode ChooseColourMode(int colours, int pairs, bool monochromeWanted);

// One curses colour pair that the mode defines.
struct PairColours {
  short pair;
  short foreground;
  short background;
};

// The number of pairs the mode defines, and the n-th of them (0-based), which is pair n + 1.
int PairCount(ColourMode mode);
PairColours PairAt(ColourMode mode, int n);

// The curses form of a PC attribute. `blank` means the character does not show (the foreground
// is the background's colour), so a blank is drawn instead.
struct CellStyle {
  short pair = 0;
  attr_t attributes = A_NORMAL;
  bool blank = false;
  friend bool operator==(const CellStyle&, const CellStyle&) = default;
};

CellStyle StyleFor(std::uint8_t attribute, ColourMode mode);

// The character that shows byte b: its Unicode glyph in a UTF-8 locale (when the locale gives it
// one column), else the ASCII stand-in. Never a control character.
wchar_t GlyphFor(std::uint8_t b, bool utf8);

// The cell as the driver's text pointer shows it: (cell AND screen mask) XOR pointer mask, with
// the character in the low byte and the attribute in the high byte.
Cell PointerCell(Cell cell, std::uint16_t screenMask, std::uint16_t pointerMask);

}  // namespace platform
