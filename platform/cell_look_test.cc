// How the PC's cells look on the terminal: colours, video attributes, glyphs and the mouse pointer.
#include "platform/cell_look.h"

#include <gtest/gtest.h>

#include <clocale>
#include <set>

#include "platform/attribute.h"

namespace platform {
namespace {

TEST(ColourMode, FollowsWhatTheTerminalHas) {
  struct Case {
    int colours;
    bool setsColours;
    bool monochromeWanted;
    ColourMode expected;
  } cases[] = {
      {256, true, false, ColourMode::kSixteenColours},  // xterm-256color, tmux-256color
      {16, true, false, ColourMode::kSixteenColours},   // xterm-16color
      {8, true, false, ColourMode::kEightColours},      // xterm, screen, linux
      {0, false, false, ColourMode::kMonochrome},       // vt100
      {8, false, false, ColourMode::kMonochrome},       // colours that cannot be set
      {256, true, true, ColourMode::kMonochrome},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.colours) + " colours");
    EXPECT_EQ(ChooseColourMode(c.colours, c.setsColours, c.monochromeWanted), c.expected);
  }
}

// Every PC attribute shows its own colours: bright ones as bright colours, or on eight colours
// as bold; nothing is left out as a blank.
TEST(ColourPens, EveryAttributeShowsItsColours) {
  for (ColourMode mode : {ColourMode::kEightColours, ColourMode::kSixteenColours}) {
    for (int attr = 0; attr < 256; ++attr) {
      const auto attribute = static_cast<std::uint8_t>(attr);
      SCOPED_TRACE(attr);
      const CellPen pen = PenFor(attribute, mode);
      const int foreground = Foreground(attribute);
      EXPECT_EQ(pen.background, Background(attribute));
      EXPECT_EQ((pen.video & kBlinkVideo) != 0, Blinks(attribute));
      EXPECT_FALSE(pen.blank);
      if (mode == ColourMode::kSixteenColours) {
        EXPECT_EQ(pen.foreground, foreground);
        EXPECT_EQ(pen.video & kBoldVideo, 0);
      } else {
        EXPECT_EQ(pen.foreground, foreground & 7);
        EXPECT_EQ((pen.video & kBoldVideo) != 0, foreground >= 8);
      }
    }
  }
}

TEST(MonochromeScheme, FollowsTheTable) {
  struct Case {
    std::uint8_t attribute;
    int expected;
    bool blank;
    const char* what;
  } cases[] = {
      {0x07, 0, false, "light grey on black"},
      {0x0F, kBoldVideo, false, "bright white"},
      {0x70, kReverseVideo, false, "black on light grey"},
      {0x30, kReverseVideo, false, "black on cyan, the base colour"},
      {0x4F, kBoldVideo, false, "bright white on red"},
      {0x08, kDimVideo, false, "the dark grey shadow"},
      {0x01, kUnderlineVideo, false, "blue on black"},
      {0x09, kUnderlineVideo | kBoldVideo, false, "light blue on black"},
      {0x0E, kBoldVideo | kUnderlineVideo, false, "yellow"},
      {0x8A, kBoldVideo | kBlinkVideo, false, "blinking light green"},
      {0x00, 0, true, "black on black"},
      {0x22, kReverseVideo, true, "the card's green on green shading"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const CellPen pen = PenFor(c.attribute, ColourMode::kMonochrome);
    EXPECT_EQ(pen.video, c.expected);
    EXPECT_EQ(pen.foreground, CellPen::kNoColour);
    EXPECT_EQ(pen.background, CellPen::kNoColour);
    EXPECT_EQ(pen.blank, c.blank);
  }
}

TEST(MonochromeScheme, KeepsTheMenuAttributesApart) {
  // Bar and items, their hot keys, the highlight, its hot key, inactive items, the shadow.
  const std::uint8_t menu[] = {0x31, 0x3E, 0x1B, 0x1E, 0x3F, 0x08};
  std::set<int> seen;
  for (std::uint8_t attribute : menu) seen.insert(PenFor(attribute, ColourMode::kMonochrome).video);
  EXPECT_EQ(seen.size(), std::size(menu));
}

TEST(Glyphs, EveryByteShowsAsAPrintableCharacter) {
  ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
  EXPECT_EQ(GlyphFor(196, true), L'─');
  EXPECT_EQ(GlyphFor(1, true), L'☺');
  EXPECT_EQ(GlyphFor(130, true), L'é');
  EXPECT_EQ(GlyphFor(27, true), L'←');
  EXPECT_EQ(GlyphFor(0, true), L' ');
  EXPECT_EQ(GlyphFor(196, false), L'-');
  EXPECT_EQ(GlyphFor('A', false), L'A');
  for (int b = 0; b < 256; ++b) {
    SCOPED_TRACE(b);
    for (bool utf8 : {true, false}) {
      const wchar_t glyph = GlyphFor(static_cast<std::uint8_t>(b), utf8);
      EXPECT_FALSE(glyph < 0x20 || (glyph >= 0x7F && glyph < 0xA0));
      if (!utf8) {
        EXPECT_LT(glyph, 0x7F);
      }
    }
  }
  std::setlocale(LC_CTYPE, "C");
}

TEST(Glyphs, WithoutAUtf8LocaleOnlyAsciiIsUsed) {
  ASSERT_NE(std::setlocale(LC_CTYPE, "C"), nullptr);
  // The locale cannot show U+2500 in one column, so the stand-in serves.
  EXPECT_EQ(GlyphFor(196, true), L'-');
}

TEST(Glyphs, WithoutUtf8TheBlocksAndShadesStayApart) {
  // The title banner's letters are full (219), lower half (220) and upper half (223) blocks;
  // the shades (176 to 178) are the card's background.
  const wchar_t full = GlyphFor(219, false);
  const wchar_t lower = GlyphFor(220, false);
  const wchar_t upper = GlyphFor(223, false);
  EXPECT_EQ(full, L'#');
  EXPECT_EQ(lower, L'_');
  EXPECT_EQ(upper, L'"');
  const std::set<wchar_t> shown = {
      full, lower, upper, GlyphFor(176, false), GlyphFor(177, false), GlyphFor(178, false), L' '};
  EXPECT_EQ(shown.size(), 7u) << "each block, each shade and the blank look different";
}

TEST(PointerCell, IsADiamondInBrightWhiteOnTheCellsBackground) {
  // The masks of the start-up (screen 7000 hex, pointer 0F04 hex); blink goes off.
  EXPECT_EQ(PointerCell({'A', 0x31}, 0x7000, 0x0F04), (Cell{4, 0x3F}));
  EXPECT_EQ(PointerCell({'x', 0x9E}, 0x7000, 0x0F04), (Cell{4, 0x1F}));
  // Other masks act as the driver's text pointer does: AND, then XOR.
  EXPECT_EQ(PointerCell({'A', 0x17}, 0xFFFF, 0x7700), (Cell{'A', 0x60}));
}

}  // namespace
}  // namespace platform
