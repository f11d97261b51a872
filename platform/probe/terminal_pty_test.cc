// The real terminal code on a pseudo-terminal: what a terminal emulator shows of the probe, and
// the terminal left as it was after quitting, a signal and the too-small notice.
#include <gtest/gtest.h>
#include <signal.h>
#include <vterm.h>

#include <string>

#include "testing/pty_session.h"

namespace probe {
namespace {

using pty::ProcessState;
using pty::PtySession;
using pty::SessionOptions;
using pty::ShownCell;

SessionOptions Options(std::string term, std::string locale = "C.UTF-8") {
  SessionOptions options;
  options.argv = {TERMINAL_PROBE};
  options.env = {"TERM=" + term, "LC_ALL=" + locale, "NO_COLOR="};
  return options;
}

void ExpectRestored(const PtySession& probe) {
  EXPECT_FALSE(probe.AltScreen());
  EXPECT_TRUE(probe.CursorVisible());
  EXPECT_EQ(probe.MouseMode(), 0);
  EXPECT_TRUE(pty::SameTermios(probe.SlaveTermios(), probe.InitialTermios()));
}

TEST(TerminalOnPty, DrawsGlyphsColoursAndBlinkEchoesKeysAndRestoresOnQuit) {
  PtySession probe(Options("xterm-256color"));
  ASSERT_TRUE(probe.WaitForText(1, 1, "─☺éB←¢•♪")) << probe.Dump();
  EXPECT_TRUE(probe.AltScreen());
  EXPECT_EQ(probe.MouseMode(), VTERM_PROP_MOUSE_MOVE);
  // The bottom-right cell too, which a terminal that wraps at once would scroll.
  EXPECT_TRUE(probe.WaitUntil([&] { return probe.Cell(25, 80).ch == U'E'; })) << probe.Dump();

  struct Expected {
    int column;
    int foreground;
    int background;
    bool blink;
  };
  // PC colours to ANSI: yellow 14 -> 11, light red 12 on blue 1 -> 9 on 4, light green 10 -> 10.
  for (const Expected& e : {Expected{1, 7, 0, false}, Expected{2, 11, 0, false}, Expected{3, 9, 4, false},
                            Expected{4, 10, 0, true}}) {
    SCOPED_TRACE(e.column);
    const ShownCell cell = probe.Cell(1, e.column);
    EXPECT_EQ(cell.foregroundIndex, e.foreground);
    EXPECT_EQ(cell.backgroundIndex, e.background);
    EXPECT_EQ(cell.blink, e.blink);
  }
  // Black on black is drawn in colours of its own, not the terminal's defaults.
  EXPECT_EQ(probe.Cell(2, 7).backgroundIndex, 0);

  // Keys as the decoder gives them: a letter, Up, Ctrl-C, Enter, a lone Esc, é in UTF-8.
  probe.Send("a");
  probe.Send("\x1b[A");
  probe.Send("\x03\r");
  probe.Send("\x1b");
  ASSERT_TRUE(probe.WaitForText(3, 7, "a<72>^C^M^[")) << probe.Dump();
  probe.Send("\xc3\xa9");
  ASSERT_TRUE(probe.WaitForText(3, 18, "é")) << probe.Dump();
  probe.Send("b");
  EXPECT_TRUE(probe.WaitUntil([&] { return probe.Bells() == 1; }));

  // The mouse pointer: a diamond in bright white on the cell's background; the screen keeps the cell.
  probe.Send("\x1b[<35;3;1M");
  ASSERT_TRUE(probe.WaitUntil([&] { return probe.Cell(1, 3).ch == U'♦'; })) << probe.Dump();
  EXPECT_EQ(probe.Cell(1, 3).foregroundIndex, 15);
  EXPECT_EQ(probe.Cell(1, 3).backgroundIndex, 4);
  probe.Send("\x1b[<35;10;1M");
  ASSERT_TRUE(probe.WaitUntil([&] { return probe.Cell(1, 3).ch == U'é'; })) << probe.Dump();

  probe.Send("q");
  ASSERT_EQ(probe.WaitExit(), 0);
  ExpectRestored(probe);
}

TEST(TerminalOnPty, EightColourTerminalsShowBrightFormsAsBold) {
  for (const char* term : {"screen", "linux"}) {
    SCOPED_TRACE(term);
    PtySession probe(Options(term));
    ASSERT_TRUE(probe.WaitForText(2, 1, "NHLKISZ")) << probe.Dump();
    const ShownCell yellow = probe.Cell(1, 2);
    EXPECT_EQ(yellow.foregroundIndex, 3);
    EXPECT_TRUE(yellow.bold);
    // Black on black and the dark grey shadow both have a pair of their own on 64 pairs.
    EXPECT_EQ(probe.Cell(2, 7).foregroundIndex, 0);
    EXPECT_EQ(probe.Cell(2, 7).backgroundIndex, 0);
    EXPECT_EQ(probe.Cell(2, 6).foregroundIndex, 0);
    EXPECT_TRUE(probe.Cell(2, 6).bold);
    probe.Send("q");
    ASSERT_EQ(probe.WaitExit(), 0);
    ExpectRestored(probe);
  }
}

TEST(TerminalOnPty, MonochromeKeepsTheMenuAttributesApart) {
  for (const char* variant : {"vt100", "bw", "nocolor"}) {
    SCOPED_TRACE(variant);
    const std::string which = variant;
    SessionOptions options = Options(which == "vt100" ? "vt100" : "xterm-256color", "C");
    if (which == "bw") options.argv.push_back("--monochrome");
    if (which == "nocolor") options.env.push_back("NO_COLOR=1");
    PtySession probe(options);
    // Without UTF-8 the box line is its ASCII stand-in.
    ASSERT_TRUE(probe.WaitForText(2, 1, "NHLKI")) << probe.Dump();
    EXPECT_EQ(probe.Cell(1, 1).ch, U'-');
    struct Expected {
      int column;  // bar 0x31, its hot key 0x3E, highlight 0x1B, its hot key 0x1E, inactive 0x3F
      bool reverse;
      bool bold;
      bool underline;
    };
    for (const Expected& e :
         {Expected{1, true, false, false}, Expected{2, true, true, true}, Expected{3, false, true, false},
          Expected{4, false, true, true}, Expected{5, true, true, false}}) {
      SCOPED_TRACE(e.column);
      const ShownCell cell = probe.Cell(2, e.column);
      EXPECT_EQ(cell.reverse, e.reverse);
      EXPECT_EQ(cell.bold, e.bold);
      EXPECT_EQ(cell.underline, e.underline);
      EXPECT_EQ(cell.foregroundIndex, -1);
      EXPECT_EQ(cell.backgroundIndex, -1);
    }
    probe.Send("q");
    ASSERT_EQ(probe.WaitExit(), 0);
  }
}

TEST(TerminalOnPty, SigtermRestoresTheTerminalAndEndsByTheSignal) {
  PtySession probe(Options("xterm-256color"));
  ASSERT_TRUE(probe.WaitForText(3, 1, "keys:")) << probe.Dump();
  probe.Signal(SIGTERM);
  ASSERT_EQ(probe.WaitExit(), 128 + SIGTERM);
  ExpectRestored(probe);
}

TEST(TerminalOnPty, StopFromOutsideRestoresAndContinueRepaints) {
  PtySession probe(Options("xterm-256color"));
  ASSERT_TRUE(probe.WaitForText(3, 1, "keys:")) << probe.Dump();
  probe.Signal(SIGTSTP);
  ASSERT_TRUE(probe.WaitUntil([&] { return ProcessState(probe.pid()) == 'T'; }));
  ASSERT_TRUE(probe.WaitUntil([&] { return !probe.AltScreen(); }));
  EXPECT_TRUE(probe.CursorVisible());
  EXPECT_TRUE(pty::SameTermios(probe.SlaveTermios(), probe.InitialTermios()));
  probe.Signal(SIGCONT);
  ASSERT_TRUE(probe.WaitUntil([&] { return probe.AltScreen(); }));
  ASSERT_TRUE(probe.WaitForText(3, 1, "keys:")) << probe.Dump();
  probe.Send("x");
  ASSERT_TRUE(probe.WaitForText(3, 7, "x")) << probe.Dump();
  probe.Send("q");
  ASSERT_EQ(probe.WaitExit(), 0);
  ExpectRestored(probe);
}

TEST(TerminalOnPty, TooSmallShowsTheNoticeUntilTheTerminalIsLargeEnough) {
  SessionOptions options = Options("xterm-256color");
  options.rows = 20;
  options.columns = 70;
  PtySession probe(options);
  auto shows = [&](std::string_view text) { return probe.Dump().find(text) != std::string::npos; };
  ASSERT_TRUE(probe.WaitUntil([&] { return shows("80 x 25") && shows("70 x 20"); })) << probe.Dump();
  // Keys typed meanwhile are dropped.
  probe.Send("z");
  probe.Resize(25, 80);
  ASSERT_TRUE(probe.WaitForText(1, 1, "─☺é")) << probe.Dump();
  probe.Send("y");
  ASSERT_TRUE(probe.WaitForText(3, 7, "y")) << probe.Dump();
  // Shrinking while the program runs brings the notice back; growing again repaints.
  probe.Resize(24, 80);
  ASSERT_TRUE(probe.WaitUntil([&] { return shows("this one is 80 x 24"); })) << probe.Dump();
  probe.Resize(30, 100);
  ASSERT_TRUE(probe.WaitForText(3, 1, "keys: y")) << probe.Dump();
  probe.Send("q");
  ASSERT_EQ(probe.WaitExit(), 0);
}

TEST(TerminalOnPty, EscOnTheTooSmallNoticeEndsWithTheMessage) {
  SessionOptions options = Options("xterm-256color");
  options.rows = 20;
  options.columns = 70;
  PtySession probe(options);
  ASSERT_TRUE(probe.WaitUntil([&] { return probe.Dump().find("80 x 25") != std::string::npos; }));
  probe.Send("\x1b");
  ASSERT_EQ(probe.WaitExit(), 1);
  ExpectRestored(probe);
  EXPECT_NE(probe.Dump().find("MAPLECARDS needs a terminal of 80 x 25; this one is 70 x 20. (SetTextM"),
            std::string::npos)
      << probe.Dump();
}

}  // namespace
}  // namespace probe
