// The pure parts of the Linux terminal: which terminals report a mouse, and the too-small message.
#include "platform/linux_terminal.h"

#include <gtest/gtest.h>

#include "platform/terminal_type.h"

namespace platform {
namespace {

// Calls free functions with fixed arguments and compares their results; no LinuxTerminal is built,
// so the tests run without a controlling terminal.
TEST(TermReportsMouse, KnowsTheXtermFamilyAndNotTheOthers) {
  struct Case {
    const char* term;
    bool mouse;
  } cases[] = {
      {"xterm-256color", true}, {"xterm", true},
      {"screen", true},         {"screen.xterm-256color", true},
      {"tmux-256color", true},  {"rxvt-unicode", true},
      {"vte-256color", true},   {"alacritty", true},
      {"xterm-kitty", true},    {"foot", true},
      {"st-256color", true},    {"linux", false},
      {"vt100", false},         {"vt220", false},
      {"dumb", false},          {"", false},
      {"stupid", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.term);
    // Families match by prefix: "st-256color" begins with "st-", but "stupid" matches neither that
    // nor the exact name "st".
    EXPECT_EQ(TermReportsMouse(c.term), c.mouse);
  }
}

TEST(TooSmallMessage, NamesTheSizeNeededAndTheSizeThereIs) {
  // TerminalSize takes rows first while the message prints columns first, so {20, 70} reads "70 x
  // 20".
  EXPECT_EQ(TooSmallMessage(25, {20, 70}), "MAPLECARDS needs a terminal of 80 x 25; this one is 70 x 20.");
  EXPECT_EQ(TooSmallMessage(50, {40, 132}), "MAPLECARDS needs a terminal of 80 x 50; this one is 132 x 40.");
}

TEST(ShownTermName, KeepsOnlyPrintableTextOfABoundedLength) {
  EXPECT_EQ(ShownTermName(nullptr), "(TERM not set)");
  EXPECT_EQ(ShownTermName("xterm-256color"), "xterm-256color");
  // Escape, 0x9b, newline and 0xff each become one "?"; the printable "[2J" stays.
  EXPECT_EQ(ShownTermName("x\x1b[2J\x9b\n\xff"), "x?[2J???");
  EXPECT_EQ(ShownTermName(std::string(500, 'a').c_str()), std::string(64, 'a'));
}

}  // namespace
}  // namespace platform
