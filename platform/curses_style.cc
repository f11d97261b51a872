// How a screen cell looks on a curses terminal: colour pair, video attributes and glyph.
#include "platform/curses_style.h"

#include <array>
#include <cwchar>

#include "platform/attribute.h"
#include "platform/cp437.h"

namespace platform {
namespace {

// PC colour order (black, blue, green, cyan, red, magenta, brown, light grey) to the curses
// colours of the same name; brown is curses' yellow. The table is its own inverse.
constexpr std::array<short, 8> kCursesColour = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                                COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

// With only 64 pairs, pair 0 (the terminal's default colours, which init_pair cannot change)
// would be black on black. Black on black takes pair 63 instead, whose own combination, light
// grey on light grey, then draws as a blank in black on light grey: the same look, except that
// bright white on light grey shows as dark grey on light grey. This program never uses a light
// grey background.
constexpr int kTightBlackPair = 63;

short Short(int value) { return static_cast<short>(value); }

CellStyle MonochromeStyle(std::uint8_t attribute) {
  // The monochrome scheme: every distinction the colours make stays visible, as far as four
  // video attributes allow.
  //
  //   PC attribute                                  curses
  //   background green, cyan, brown or light grey   A_REVERSE (the light backgrounds)
  //   background black, blue, red or magenta        plain
  //   foreground bright (9 to 15)                   A_BOLD
  //   foreground yellow (14: the hot-key letters)   A_BOLD | A_UNDERLINE
  //   foreground dark grey (8: the box shadow)      A_DIM
  //   foreground blue (1 or 9) on black             A_UNDERLINE (as on the PC monochrome adapter)
  //   blink                                         A_BLINK
  //   foreground the background's colour            a blank (0 on 0 and the 2 on 2 card shading)
  //
  // The menu's attributes stay apart: bar and items 0x31 A_REVERSE; their hot keys 0x3E
  // A_REVERSE | A_BOLD | A_UNDERLINE; inactive items 0x3F A_REVERSE | A_BOLD; the highlight
  // 0x1B A_BOLD; its hot key 0x1E A_BOLD | A_UNDERLINE; the shadow 0x08 A_DIM.
  const int foreground = Foreground(attribute);
  const int background = Background(attribute);
  CellStyle style;
  if (background == kGreen || background == kCyan || background == kBrown || background == kLightGrey) {
    style.attributes |= A_REVERSE;
  }
  if (foreground == kDarkGrey) {
    style.attributes |= A_DIM;
  } else if (foreground > kDarkGrey) {
    style.attributes |= A_BOLD;
  }
  if (foreground == kYellow) style.attributes |= A_UNDERLINE;
  if ((foreground & 7) == kBlue && background == kBlack) style.attributes |= A_UNDERLINE;
  if (Blinks(attribute)) style.attributes |= A_BLINK;
  style.blank = foreground == background;
  return style;
}

}  // namespace

ColourMode ChooseColourMode(int colours, int pairs, bool monochromeWanted) {
  if (monochromeWanted || colours < 8 || pairs < 64) return ColourMode::kMonochrome;
  if (colours >= 16 && pairs > 128) return ColourMode::kSixteenColours;
  if (pairs > 64) return ColourMode::kEightColours;
  return ColourMode::kEightColoursTight;
}

int PairCount(ColourMode mode) {
  switch (mode) {
    case ColourMode::kMonochrome:
      return 0;
    case ColourMode::kEightColours:
      return 64;
    case ColourMode::kEightColoursTight:
      return 63;
    case ColourMode::kSixteenColours:
      return 128;
  }
  return 0;
}

PairColours PairAt(ColourMode mode, int n) {
  const int pair = n + 1;
  if (mode == ColourMode::kSixteenColours) {
    const int foreground = n % 16;
    return {Short(pair), Short(kCursesColour[foreground & 7] + (foreground & 8)), kCursesColour[n / 16 % 8]};
  }
  // The eight-colour modes: pair bg x 8 + fg + 1, or with 64 pairs bg x 8 + fg and black on black in 63.
  int combination = n;
  if (mode == ColourMode::kEightColoursTight) combination = pair == kTightBlackPair ? 0 : pair;
  return {Short(pair), kCursesColour[combination % 8], kCursesColour[combination / 8 % 8]};
}

CellStyle StyleFor(std::uint8_t attribute, ColourMode mode) {
  if (mode == ColourMode::kMonochrome) return MonochromeStyle(attribute);
  const int foreground = Foreground(attribute);
  const int background = Background(attribute);
  CellStyle style;
  if (Blinks(attribute)) style.attributes |= A_BLINK;
  if (mode == ColourMode::kSixteenColours) {
    style.pair = Short(background * 16 + foreground + 1);
    return style;
  }
  if (foreground & 8) style.attributes |= A_BOLD;
  if (mode == ColourMode::kEightColours) {
    style.pair = Short(background * 8 + (foreground & 7) + 1);
    return style;
  }
  const int combination = background * 8 + (foreground & 7);
  if (combination == 0) {
    style.pair = kTightBlackPair;
  } else if (combination == kTightBlackPair) {
    style.pair = Short(kLightGrey * 8);  // black on light grey
    style.blank = (foreground & 8) == 0;
  } else {
    style.pair = Short(combination);
  }
  return style;
}

wchar_t GlyphFor(std::uint8_t b, bool utf8) {
  if (utf8) {
    const auto glyph = static_cast<wchar_t>(Cp437ToUnicode(b));
    const bool control = glyph < 0x20 || (glyph >= 0x7F && glyph < 0xA0);
    if (!control && ::wcwidth(glyph) == 1) return glyph;
  }
  const char standIn = Cp437ToAscii(b);
  return standIn >= 0x20 && standIn < 0x7F ? static_cast<wchar_t>(standIn) : L' ';
}

Cell PointerCell(Cell cell, std::uint16_t screenMask, std::uint16_t pointerMask) {
  const auto word = static_cast<std::uint16_t>(((cell.attr << 8 | cell.ch) & screenMask) ^ pointerMask);
  return {static_cast<std::uint8_t>(word & 0xFF), static_cast<std::uint8_t>(word >> 8)};
}

}  // namespace platform
