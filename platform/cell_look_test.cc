// The curses form of the PC's cells: colour pairs, video attributes, glyphs and the mouse pointer.
#include "platform/curses_style.h"

#include <gtest/gtest.h>

#include <clocale>
#include <map>
#include <set>
#include <utility>

#include "platform/attribute.h"

namespace platform {
namespace {

constexpr ColourMode kColourModes[] = {ColourMode::kEightColours, ColourMode::kEightColoursTight,
                                       ColourMode::kSixteenColours};

TEST(ColourMode, FollowsWhatTheTerminalHas) {
  struct Case {
    int colours;
    int pairs;
    bool monochromeWanted;
    ColourMode expected;
  } cases[] = {
      {256, 65536, false, ColourMode::kSixteenColours},  // xterm-256color, tmux-256color
      {16, 256, false, ColourMode::kSixteenColours},     // xterm-16color
      {8, 64, false, ColourMode::kEightColoursTight},    // xterm, screen, linux
      {16, 64, false, ColourMode::kEightColoursTight},  {8, 256, false, ColourMode::kEightColours},
      {0, 0, false, ColourMode::kMonochrome},  // vt100
      {256, 65536, true, ColourMode::kMonochrome},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.colours) + " colours, " + std::to_string(c.pairs) + " pairs");
    EXPECT_EQ(ChooseColourMode(c.colours, c.pairs, c.monochromeWanted), c.expected);
  }
}

// Every PC attribute, drawn through the pairs the mode defines, shows its own colours.
TEST(ColourPairs, EveryAttributeShowsItsColoursThroughADefinedPair) {
  // PC colour to curses colour: blue and red, cyan and brown (yellow) trade places.
  const short curses[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                           COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};
  for (ColourMode mode : kColourModes) {
    SCOPED_TRACE(static_cast<int>(mode));
    std::map<short, std::pair<short, short>> pairs;
    for (int n = 0; n < PairCount(mode); ++n) {
      const PairColours p = PairAt(mode, n);
      EXPECT_GE(p.pair, 1) << "pair 0 is the terminal's default and cannot be set";
      EXPECT_TRUE(pairs.emplace(p.pair, std::pair(p.foreground, p.background)).second) << p.pair;
    }
    for (int attr = 0; attr < 256; ++attr) {
      const auto attribute = static_cast<std::uint8_t>(attr);
      const CellStyle style = StyleFor(attribute, mode);
      const int foreground = Foreground(attribute);
      const int background = Background(attribute);
      SCOPED_TRACE(attr);
      ASSERT_EQ(pairs.count(style.pair), 1u);
      const auto [fg, bg] = pairs[style.pair];
      EXPECT_EQ(bg, curses[background]);
      EXPECT_EQ((style.attributes & A_BLINK) != 0, Blinks(attribute));
      if (style.blank) {
        // Only a character that would not show anyway is left out.
        EXPECT_EQ(mode, ColourMode::kEightColoursTight);
        EXPECT_EQ(foreground, background);
        continue;
      }
      if (mode == ColourMode::kSixteenColours) {
        EXPECT_EQ(fg, curses[foreground & 7] + (foreground & 8));
        EXPECT_EQ(style.attributes & A_BOLD, 0u);
      } else if (!(mode == ColourMode::kEightColoursTight && foreground == 15 && background == 7)) {
        // Bright white on light grey is the one combination 64 pairs cannot hold.
        EXPECT_EQ(fg, curses[foreground & 7]);
        EXPECT_EQ((style.attributes & A_BOLD) != 0, foreground >= 8);
      }
    }
  }
}

TEST(MonochromeScheme, FollowsTheTable) {
  struct Case {
    std::uint8_t attribute;
    attr_t expected;
    bool blank;
    const char* what;
  } cases[] = {
      {0x07, A_NORMAL, false, "light grey on black"},
      {0x0F, A_BOLD, false, "bright white"},
      {0x70, A_REVERSE, false, "black on light grey"},
      {0x30, A_REVERSE, false, "black on cyan, the base colour"},
      {0x4F, A_BOLD, false, "bright white on red"},
      {0x08, A_DIM, false, "the dark grey shadow"},
      {0x01, A_UNDERLINE, false, "blue on black"},
      {0x09, A_UNDERLINE | A_BOLD, false, "light blue on black"},
      {0x0E, A_BOLD | A_UNDERLINE, false, "yellow"},
      {0x8A, A_BOLD | A_BLINK, false, "blinking light green"},
      {0x00, A_NORMAL, true, "black on black"},
      {0x22, A_REVERSE, true, "the card's green on green shading"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const CellStyle style = StyleFor(c.attribute, ColourMode::kMonochrome);
    EXPECT_EQ(style.attributes, c.expected);
    EXPECT_EQ(style.pair, 0);
    EXPECT_EQ(style.blank, c.blank);
  }
}

TEST(MonochromeScheme, KeepsTheMenuAttributesApart) {
  // Bar and items, their hot keys, the highlight, its hot key, inactive items, the shadow.
  const std::uint8_t menu[] = {0x31, 0x3E, 0x1B, 0x1E, 0x3F, 0x08};
  std::set<attr_t> seen;
  for (std::uint8_t attribute : menu) seen.insert(StyleFor(attribute, ColourMode::kMonochrome).attributes);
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
