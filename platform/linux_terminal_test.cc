// The pure parts of the Linux terminal: which terminals report a mouse, and the too-small message.
#include "platform/linux_terminal.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(TermReportsMouse, KnowsTheXtermFamilyAndNotTheOthers) {
  struct Case {
    const char* term;
    bool mouse;
  } cases[] = {
      {"xterm-256color", true}, {"xterm", true},   {"screen", true},   {"screen.xterm-256color", true},
      {"tmux-256color", true},  {"rxvt-unicode", true}, {"vte-256color", true}, {"alacritty", true},
      {"xterm-kitty", true},    {"foot", true},    {"st-256color", true}, {"linux", false},
      {"vt100", false},         {"vt220", false},  {"dumb", false},    {"", false},
      {"stupid", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.term);
    EXPECT_EQ(TermReportsMouse(c.term), c.mouse);
  }
}

TEST(TooSmallMessage, NamesTheSizeNeededAndTheSizeThereIs) {
  EXPECT_EQ(TooSmallMessage(25, {20, 70}), "MAPLECARDS needs a terminal of 80 x 25; this one is 70 x 20.");
  EXPECT_EQ(TooSmallMessage(50, {40, 132}), "MAPLECARDS needs a terminal of 80 x 50; this one is 132 x 40.");
}

}  // namespace
}  // namespace platform
