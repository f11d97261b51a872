// The renderer on the terminal descriptions of the terminals the program meets: random screens,
// fed through a terminal emulator, come out cell for cell, blanks in their exact pen; and the
// bytes of small updates stay few.
#include "platform/terminal_renderer.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "platform/attribute.h"
#include "platform/cp437.h"
#include "platform/terminal_description_test_support.h"
#include "testing/terminal_emulator.h"

namespace platform {
namespace {

constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};  // PC colour to ANSI colour

ColourMode ModeOf(const TerminalCapabilities& c, bool monochrome) {
  return ChooseColourMode(c.colours, c.SetsColours(), monochrome);
}

// The video attributes the terminal can show with the pen (the emulator shows no dim).
int ShownVideo(const TerminalCapabilities& c, ColourMode mode, int video) {
  const std::pair<int, const std::string*> attributes[] = {
      {kBoldVideo, &c.bold}, {kUnderlineVideo, &c.smul}, {kReverseVideo, &c.rev}, {kBlinkVideo, &c.blink}};
  const int ncv[] = {kNcvBold, kNcvUnderline, kNcvReverse, kNcvBlink};
  int shown = 0;
  for (int n = 0; n < 4; ++n) {
    const bool withColours = mode == ColourMode::kMonochrome || (c.ncv & ncv[n]) == 0;
    if ((video & attributes[n].first) != 0 && !attributes[n].second->empty() && withColours) {
      shown |= attributes[n].first;
    }
  }
  return shown;
}

// Everything the test draws with: the text screen, the pointer over it and the renderer.
struct Rig {
  Rig(const std::string& term, bool inUtf8, bool monochrome)
      : capabilities(testing::LoadDescription(term)),
        mode(ModeOf(capabilities, monochrome)),
        utf8(inUtf8),
        renderer(capabilities, {mode, inUtf8, true}) {
    mouse.SetPresent(true);
    MouseRegisters reset{0, 0, 0, 0};
    mouse.Call(reset);
    MouseRegisters show{1, 0, 0, 0};
    mouse.Call(show);
  }

  void Render(pty::TerminalEmulator& emulator, int bells = 0) {
    emulator.Write(renderer.Render(screen, mouse, bells, emulator.Rows(), emulator.Columns()));
  }

  // The first cells that the emulator shows otherwise than the text screen has them.
  std::string Differences(const pty::TerminalEmulator& emulator) const {
    std::string differences;
    int count = 0;
    for (int row = 1; row <= emulator.Rows(); ++row) {
      for (int column = 1; column <= emulator.Columns(); ++column) {
        Cell cell{' ', 0x00};  // outside the text screen: a black blank
        if (row <= screen.Rows() && column <= screen.Columns()) {
          cell = screen.Cells()[static_cast<std::size_t>((row - 1) * TextScreen::kColumns + column - 1)];
          if (mouse.PointerVisible() && row == mouse.PointerRow() && column == mouse.PointerColumn()) {
            cell = PointerCell(cell, mouse.ScreenMask(), mouse.PointerMask());
          }
        }
        const std::string difference = Difference(emulator.Cell(row, column), cell);
        if (!difference.empty() && ++count <= 5) {
          differences += "row " + std::to_string(row) + ", column " + std::to_string(column) + ", byte " +
                         std::to_string(cell.ch) + " in " + std::to_string(cell.attr) + ": " + difference +
                         "\n";
        }
      }
    }
    return differences;
  }

  std::string Difference(const pty::ShownCell& shown, Cell cell) const {
    const CellPen pen = PenFor(cell.attr, mode);
    const char32_t glyph = pen.blank ? U' ' : static_cast<char32_t>(GlyphFor(cell.ch, utf8));
    if (shown.ch != glyph) return "glyph " + std::to_string(shown.ch) + " for " + std::to_string(glyph);
    const int video = ShownVideo(capabilities, mode, pen.video);
    if (shown.blink != ((video & kBlinkVideo) != 0)) return "blink";
    if (shown.bold != ((video & kBoldVideo) != 0)) return "bold";
    if (mode == ColourMode::kMonochrome) {
      if (!shown.defaultColours) return "colours in the monochrome scheme";
      if (shown.underline != ((video & kUnderlineVideo) != 0)) return "underline";
      if (shown.reverse != ((video & kReverseVideo) != 0)) return "reverse";
      return "";
    }
    const int foreground = kAnsi[pen.foreground & 7] + (pen.foreground & 8);
    if (shown.foregroundIndex != foreground) return "foreground " + std::to_string(shown.foregroundIndex);
    if (shown.backgroundIndex != kAnsi[pen.background])
      return "background " + std::to_string(shown.backgroundIndex);
    return "";
  }

  TerminalCapabilities capabilities;
  ColourMode mode;
  bool utf8;
  TextScreen screen;
  MouseDriverEmulation mouse;
  TerminalRenderer renderer;
};

// Attributes as the program's screens have them, and any others.
std::uint8_t RandomAttribute(std::mt19937& random) {
  static constexpr std::uint8_t kProgram[] = {0x07, 0x30, 0x31, 0x3E, 0x1B, 0x1E, 0x3F, 0x08,
                                              0x00, 0x22, 0x2F, 0x4F, 0x8E, 0x70, 0x17, 0x1F};
  if (random() % 3 == 0) return static_cast<std::uint8_t>(random() % 256);
  return kProgram[random() % std::size(kProgram)];
}

// Bytes as the screens have them: text, blanks, frames and shades, and bytes that are control
// characters elsewhere.
std::uint8_t RandomCharacter(std::mt19937& random) {
  static constexpr std::uint8_t kBytes[] = {' ', ' ', ' ', 'A', 'z', '0', 196, 179, 218,
                                            177, 219, 0,   7,   13,  27,  155, 255};
  if (random() % 4 == 0) return static_cast<std::uint8_t>(random() % 256);
  return kBytes[random() % std::size(kBytes)];
}

// One step of change: a few cells, a run in a row, a box, or the whole screen.
void Change(TextScreen& screen, std::mt19937& random) {
  const int rows = screen.Rows();
  switch (random() % 6) {
    case 0:
      screen.Fill({RandomCharacter(random), RandomAttribute(random)});
      break;
    case 1:
    case 2: {
      const int top = static_cast<int>(random() % rows) + 1;
      const int left = static_cast<int>(random() % 80) + 1;
      const int bottom = std::min(rows, top + static_cast<int>(random() % 8));
      const int right = std::min(80, left + static_cast<int>(random() % 30));
      const std::uint8_t attr = RandomAttribute(random);
      for (int row = top; row <= bottom; ++row) {
        for (int column = left; column <= right; ++column) {
          // Mostly one attribute, as a box has, with a hot key here and there.
          screen.Set(row, column,
                     {RandomCharacter(random), random() % 8 == 0 ? RandomAttribute(random) : attr});
        }
      }
      break;
    }
    default:
      for (int n = static_cast<int>(random() % 6); n >= 0; --n) {
        screen.Set(static_cast<int>(random() % rows) + 1, static_cast<int>(random() % 80) + 1,
                   {RandomCharacter(random), RandomAttribute(random)});
      }
      break;
  }
  TextCursor& cursor = screen.Cursor();
  if (random() % 3 == 0) {
    cursor.visible = random() % 2 == 0;
    cursor.row = static_cast<int>(random() % rows) + 1;
    cursor.column = static_cast<int>(random() % 80) + 1;
    cursor.start = random() % 2 == 0 ? 0 : 6;
    cursor.stop = 7;
  }
}

struct Terminal {
  const char* term;
  bool utf8;
  bool monochrome;
};

// The terminals of the end-to-end matrix, in a UTF-8 and the C locale, in colour and without.
constexpr Terminal kTerminals[] = {
    {"xterm-256color", true, false}, {"xterm-256color", false, true}, {"xterm", true, false},
    {"xterm", false, false},         {"xterm-16color", false, false}, {"tmux-256color", true, false},
    {"screen", true, false},         {"screen", false, true},         {"screen-256color", false, false},
    {"linux", true, false},          {"linux", false, false},         {"linux", true, true},
    {"vt100", true, false},          {"vt100", false, false},         {"rxvt-unicode-256color", true, false},
};

TEST(TerminalRenderer, RandomScreensComeOutOfTheEmulatorCellForCell) {
  const std::string before = std::setlocale(LC_CTYPE, nullptr);
  for (const Terminal& t : kTerminals) {
    SCOPED_TRACE(std::string(t.term) + (t.utf8 ? ", UTF-8" : ", C locale") +
                 (t.monochrome ? ", monochrome" : ""));
    ASSERT_NE(std::setlocale(LC_CTYPE, t.utf8 ? "C.UTF-8" : "C"), nullptr);
    Rig rig(t.term, t.utf8, t.monochrome);
    pty::TerminalEmulator emulator(25, 80);
    std::mt19937 random(2027);
    for (int step = 0; step < 150; ++step) {
      SCOPED_TRACE("step " + std::to_string(step));
      Change(rig.screen, random);
      if (random() % 5 == 0)
        rig.mouse.Feed({MouseEvent::Kind::kMove, 0, static_cast<int>(random() % 25) + 1,
                        static_cast<int>(random() % 80) + 1});
      if (step % 40 == 39) {
        // A resize: larger than the text screen (black outside it) or just as large.
        const bool larger = emulator.Rows() == 25;
        emulator.Resize(larger ? 30 : 25, larger ? 100 : 80);
        rig.renderer.Invalidate();
      }
      rig.Render(emulator);
      const std::string differences = rig.Differences(emulator);
      ASSERT_EQ(differences, "") << emulator.Dump();
      const TextCursor& cursor = rig.screen.Cursor();
      if (!rig.capabilities.civis.empty()) {
        ASSERT_EQ(emulator.CursorVisible(), cursor.visible);
      }
      if (cursor.visible) {
        ASSERT_EQ(emulator.CursorRow(), cursor.row);
        ASSERT_EQ(emulator.CursorColumn(), cursor.column);
      }
    }
  }
  std::setlocale(LC_CTYPE, before.c_str());
}

TEST(TerminalRenderer, SmallChangesSendOnlyTheirCellsTheCheapestWay) {
  Rig rig("xterm-256color", false, false);
  pty::TerminalEmulator emulator(25, 80);
  rig.screen.Fill({' ', 0x30});
  rig.Render(emulator);
  struct Step {
    const char* what;
    int row;
    int column;
    std::string text;
    std::uint8_t attr;
    std::string bytes;
  } steps[] = {
      {"one cell: position, both colours in one SGR, glyph", 10, 5, "A", 0x1E, "\x1b[10;5H\x1b[93;44mA"},
      {"the next cell, same pen: the glyph alone", 10, 6, "B", 0x1E, "B"},
      {"a gap of one cell in another pen: a step", 10, 8, "C", 0x1E, "\x1b[CC"},
      {"further on the row: the column", 10, 40, "D", 0x1E, "\x1b[40GD"},
      {"the next row, one foreground: line feed and the column", 11, 41, "E", 0x1F, "\n\x1b[97mE"},
      {"a blank in a new foreground keeps it", 11, 42, " ", 0x3F, "\x1b[46m "},
      {"blink on", 11, 43, "F", 0xBF, "\x1b[5mF"},
      {"blink off takes a reset and the colours", 11, 44, "G", 0x3F, "\x1b(B\x1b[0;97;46mG"},
      {"the same look again: nothing", 11, 44, "G", 0x3F, ""},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    int column = step.column;
    for (char c : step.text) rig.screen.Set(step.row, column++, {static_cast<std::uint8_t>(c), step.attr});
    const std::string bytes = rig.renderer.Render(rig.screen, rig.mouse, 0, 25, 80);
    EXPECT_EQ(bytes, step.bytes);
    emulator.Write(bytes);
  }
  EXPECT_EQ(rig.Differences(emulator), "");
}

TEST(TerminalRenderer, TheCursorShowsWhereTheScreenHasItAndTheBellsRing) {
  Rig rig("xterm-256color", true, false);
  pty::TerminalEmulator emulator(25, 80);
  rig.screen.Cursor() = {8, 44, true, 0, 7};
  rig.Render(emulator, 2);
  EXPECT_TRUE(emulator.CursorVisible());
  EXPECT_EQ(emulator.CursorRow(), 8);
  EXPECT_EQ(emulator.CursorColumn(), 44);
  EXPECT_EQ(emulator.Bells(), 2);
  // Nothing changed: nothing is sent, not even the cursor again.
  EXPECT_EQ(rig.renderer.Render(rig.screen, rig.mouse, 0, 25, 80), "");
  rig.screen.Cursor().visible = false;
  rig.Render(emulator);
  EXPECT_FALSE(emulator.CursorVisible());
}

// A terminal whose last column wraps at once (am without xenl) scrolls when the bottom-right cell
// is written: that cell goes between rmam and smam, and where the terminal cannot turn the wrap
// off it is left as it is.
TEST(TerminalRenderer, TheBottomRightCellNeverScrolls) {
  char dir[] = "/tmp/maplecards_terminfo_XXXXXX";
  ASSERT_NE(::mkdtemp(dir), nullptr);
  const std::string source = std::string(dir) + "/wraps.ti";
  const std::string entries =
      "wraps|wraps at once,\n\tam, cols#80, lines#25, cup=\\E[%i%p1%d;%p2%dH, sgr0=\\E[m, "
      "clear=\\E[H\\E[2J,\n"
      "wraps-off|wraps at once but can stop it,\n\trmam=\\E[?7l, smam=\\E[?7h, use=wraps,\n";
  std::FILE* file = std::fopen(source.c_str(), "w");
  ASSERT_NE(file, nullptr);
  std::fputs(entries.c_str(), file);
  std::fclose(file);
  ASSERT_EQ(std::system(("tic -o '" + std::string(dir) + "' '" + source + "' 2>/dev/null").c_str()), 0);
  ::setenv("TERMINFO", dir, 1);
  for (const char* term : {"wraps", "wraps-off"}) {
    SCOPED_TRACE(term);
    Rig rig(term, false, false);
    rig.screen.Fill({'x', 0x07});
    rig.screen.Set(25, 80, {'E', 0x07});
    const std::string bytes = rig.renderer.Render(rig.screen, rig.mouse, 0, 25, 80);
    if (std::string(term) == "wraps") {
      EXPECT_EQ(bytes.find('E'), std::string::npos);
    } else {
      const std::string last = "x\x1b[?7lE\x1b[?7h";
      ASSERT_GE(bytes.size(), last.size());
      EXPECT_EQ(bytes.substr(bytes.size() - last.size()), last);
    }
  }
  ::unsetenv("TERMINFO");
  EXPECT_EQ(std::system(("rm -rf '" + std::string(dir) + "'").c_str()), 0);
}

}  // namespace
}  // namespace platform
