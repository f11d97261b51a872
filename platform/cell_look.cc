// How a screen cell looks on the terminal: its colours, video attributes and glyph.
#include "platform/cell_look.h"

#include <array>
#include <cwchar>

#include "platform/attribute.h"
#include "platform/cp437.h"

namespace platform {
namespace {

std::int8_t ColourIndex(int colour) { return static_cast<std::int8_t>(colour); }

CellPen MonochromePen(std::uint8_t attribute) {
  // The monochrome scheme: every distinction the colours make stays visible, as far as five
  // video attributes allow.
  //
  //   PC attribute                                  video attributes
  //   background green, cyan, brown or light grey   reverse (the light backgrounds)
  //   background black, blue, red or magenta        none
  //   foreground bright (9 to 15)                   bold
  //   foreground yellow (14: the hot-key letters)   bold and underline
  //   foreground dark grey (8: the box shadow)      dim
  //   foreground blue (1 or 9) on black             underline (as on the PC monochrome adapter)
  //   blink                                         blink
  //   foreground the background's colour            a blank (0 on 0 and the 2 on 2 card shading)
  //
  // The menu's attributes stay apart: bar and items 0x31 reverse; their hot keys 0x3E reverse,
  // bold and underline; inactive items 0x3F reverse and bold; the highlight 0x1B bold; its hot
  // key 0x1E bold and underline; the shadow 0x08 dim.
  const int foreground = Foreground(attribute);
  const int background = Background(attribute);
  CellPen pen;
  if (background == kGreen || background == kCyan || background == kBrown || background == kLightGrey) {
    pen.video |= kReverseVideo;
  }
  if (foreground == kDarkGrey) {
    pen.video |= kDimVideo;
  } else if (foreground > kDarkGrey) {
    pen.video |= kBoldVideo;
  }
  if (foreground == kYellow) pen.video |= kUnderlineVideo;
  if ((foreground & 7) == kBlue && background == kBlack) pen.video |= kUnderlineVideo;
  if (Blinks(attribute)) pen.video |= kBlinkVideo;
  pen.blank = foreground == background;
  return pen;
}

}  // namespace

ColourMode ChooseColourMode(int colours, bool setsColours, bool monochromeWanted) {
  if (monochromeWanted || !setsColours || colours < 8) return ColourMode::kMonochrome;
  return colours >= 16 ? ColourMode::kSixteenColours : ColourMode::kEightColours;
}

CellPen PenFor(std::uint8_t attribute, ColourMode mode) {
  if (mode == ColourMode::kMonochrome) return MonochromePen(attribute);
  const int foreground = Foreground(attribute);
  CellPen pen;
  pen.background = ColourIndex(Background(attribute));
  if (Blinks(attribute)) pen.video |= kBlinkVideo;
  if (mode == ColourMode::kSixteenColours) {
    pen.foreground = ColourIndex(foreground);
    return pen;
  }
  pen.foreground = ColourIndex(foreground & 7);
  if (foreground & 8) pen.video |= kBoldVideo;
  return pen;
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
