// How a screen cell looks on the terminal: its colours, video attributes and glyph.
#pragma once

#include <cstdint>

#include "platform/text_screen.h"

namespace platform {

// What the terminal can show of the PC's sixteen colours.
enum class ColourMode {
  kMonochrome,      // no colours (or none wanted): video attributes only
  kEightColours,    // 8 colours, the bright forms as bold
  kSixteenColours,  // 16 colours or more
};

// The mode for a terminal with that many colours (0: none) that can set them.
ColourMode ChooseColourMode(int colours, bool setsColours, bool monochromeWanted);

// The video attributes a pen may have.
enum VideoAttribute : std::uint8_t {
  kBoldVideo = 1,
  kDimVideo = 2,
  kUnderlineVideo = 4,
  kReverseVideo = 8,
  kBlinkVideo = 16,
};
inline constexpr int kVideoAttributeCount = 5;

// The terminal's form of a PC attribute. The colours are PC colours (0 to 15 in the 16-colour
// mode, 0 to 7 otherwise); kNoColour leaves the terminal's default (the monochrome scheme).
// `blank` means the character does not show (the foreground is the background's colour, and
// without colours nothing else would hide it), so a blank is drawn instead.
struct CellPen {
  static constexpr std::int8_t kNoColour = -1;
  std::int8_t foreground = kNoColour;
  std::int8_t background = kNoColour;
  std::uint8_t video = 0;  // VideoAttribute bits
  bool blank = false;
  friend bool operator==(const CellPen&, const CellPen&) = default;
};

CellPen PenFor(std::uint8_t attribute, ColourMode mode);

// The character that shows byte b: its Unicode glyph in a UTF-8 locale (when the locale gives it
// one column), else the ASCII stand-in. Never a control character.
wchar_t GlyphFor(std::uint8_t b, bool utf8);

// The cell as the driver's text pointer shows it: (cell AND screen mask) XOR pointer mask, with
// the character in the low byte and the attribute in the high byte.
Cell PointerCell(Cell cell, std::uint16_t screenMask, std::uint16_t pointerMask);

}  // namespace platform
