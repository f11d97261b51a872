// The display handed to the program and back on the terminals it meets: after the leaving bytes
// the terminal is as it was, whatever the starting bytes and the program's screens did to it.
#include "platform/screen_handover.h"

#include <gtest/gtest.h>

#include "platform/terminal_description_test_support.h"
#include "testing/terminal_emulator.h"

namespace platform {
namespace {

TEST(ScreenHandover, LeavingGivesBackWhatStartingAndTheScreensTook) {
  const struct {
    const char* term;
    bool monochrome;
  } kTerminals[] = {{"xterm-256color", false},  {"xterm-256color", true}, {"xterm-16color", false},
                    {"screen-256color", false}, {"linux", false},         {"vt100", false}};
  constexpr int kRows = 25;
  for (const auto& t : kTerminals) {
    SCOPED_TRACE(std::string(t.term) + (t.monochrome ? " monochrome" : ""));
    const TerminalCapabilities c = testing::LoadDescription(t.term);
    const ColourMode mode = ChooseColourMode(c.colours, c.SetsColours(), t.monochrome);
    pty::TerminalEmulator terminal(kRows, 80);
    const int shape = terminal.CursorShape();

    terminal.Write(StartingBytes(c));
    EXPECT_EQ(terminal.AltScreen(), !c.smcup.empty());
    EXPECT_NE(terminal.MouseMode(), 0);
    // What the program's screens leave on: a pen, a hidden cursor, a shape of its own.
    terminal.Write(Bytes(c.bold) + Bytes(c.rev) + Parameters(c.setaf, 1) + Parameters(c.setab, 4) +
                   Bytes(c.civis) + Parameters(c.ss, 4) + Parameters(c.cup, 3, 3));

    terminal.Write(BelowLastScreen(c, kRows) + LeavingBytes(c, mode) + "x");
    EXPECT_FALSE(terminal.AltScreen());
    EXPECT_EQ(terminal.MouseMode(), 0);
    EXPECT_TRUE(terminal.CursorVisible());
    EXPECT_EQ(terminal.CursorShape(), shape);
    // The shell goes on where its cursor stood before, or without an alternate screen below the
    // program's last screen.
    const int row = c.rmcup.empty() ? kRows : 1;
    EXPECT_EQ(terminal.CursorRow(), row);
    const pty::ShownCell x = terminal.Cell(row, terminal.CursorColumn() - 1);
    EXPECT_EQ(x.ch, U'x');
    EXPECT_TRUE(x.defaultColours && !x.bold && !x.reverse);
  }
}

}  // namespace
}  // namespace platform
