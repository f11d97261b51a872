// The real binary under several terminal types and locales, resizes, and signals.
#include <gtest/gtest.h>
#include <signal.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "tests/e2e/fault_support.h"

namespace e2e {
namespace {

// One run of the program: `term` and `locale` become its TERM and LC_ALL, and `colour` picks which
// of the two sets of cell checks applies.
struct TerminalCase {
  const char* term;
  const char* locale;
  bool colour;
};

class TerminalTypes : public ::testing::TestWithParam<TerminalCase> {};

// Leaves through the menu, so both exit codes are 0: WaitExit gives the wrapper shell's,
// RecordedExitCode the program's own.
TEST_P(TerminalTypes, ShowsTheBarWalksAMenuAndRestoresTheTerminal) {
  const TerminalCase& c = GetParam();
  // The locale decides which character the cell at row 1, column 14 must hold: a full block in
  // UTF-8, # in the C locale.
  const bool utf8 = std::string_view(c.locale) == "C.UTF-8";
  std::string dir = MakeScratchDir(std::string("term_") + c.term + "_" + (utf8 ? "utf8" : "c"));
  PtySession s(ProgramOptions(dir, {}, {std::string("TERM=") + c.term, std::string("LC_ALL=") + c.locale}));
  ASSERT_TRUE(s.WaitForText(5, 1, kMenuBar)) << s.Dump();
  EXPECT_EQ(s.Cell(1, 14).ch, utf8 ? U'█' : U'#') << s.Dump();
  if (c.colour) {
    // Columns 3 and 12 of the bar must differ in background, 1 against 3, which is how the
    // highlighted title stands out in colour.
    EXPECT_EQ(s.Cell(5, 3).foreground, 14);
    EXPECT_EQ(s.Cell(5, 3).background, 1);
    EXPECT_EQ(s.Cell(5, 12).background, 3);
  } else {
    // Monochrome: the highlighted title and the hot keys stay visible without colours.
    EXPECT_NE(s.Cell(5, 4).reverse, s.Cell(5, 12).reverse) << s.Dump();
    // Either attribute will do for the hot key; the test does not fix which one a terminal gets.
    EXPECT_TRUE(s.Cell(5, 3).underline || s.Cell(5, 3).bold);
  }
  // Exit must be on the screen before x is sent, so that the key goes to the open menu and not to
  // the bar.
  s.Send("q");
  ASSERT_TRUE(s.WaitForText(7, 72, "Exit")) << s.Dump();
  s.Send("x");
  ASSERT_EQ(s.WaitExit(), 0);
  EXPECT_EQ(RecordedExitCode(dir), 0);
  EXPECT_TRUE(SttyRestored(dir));
  EXPECT_FALSE(s.AltScreen());
  EXPECT_TRUE(s.CursorVisible());
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, TerminalTypes,
    ::testing::Values(TerminalCase{"xterm-256color", "C.UTF-8", true},
                      TerminalCase{"xterm-256color", "C", true},
                      TerminalCase{"tmux-256color", "C.UTF-8", true}, TerminalCase{"screen", "C.UTF-8", true},
                      TerminalCase{"screen", "C", true}, TerminalCase{"linux", "C.UTF-8", true},
                      TerminalCase{"linux", "C", true}, TerminalCase{"vt100", "C.UTF-8", false},
                      TerminalCase{"vt100", "C", false}),
    [](const ::testing::TestParamInfo<TerminalCase>& param) {
      // gtest allows only letters, digits and underscores in these names, so xterm-256color with
      // C.UTF-8 becomes xterm_256color_C_UTF_8. The cast is needed because isalnum is undefined
      // for negative char values.
      std::string name = std::string(param.param.term) + "_" + param.param.locale;
      for (char& ch : name) {
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      }
      return name;
    });

// The two ways to ask for monochrome are tried one at a time: the argument bw with no extra
// environment, then NO_COLOR=1 with no argument.
TEST(TerminalBehaviour, NoColorAndBwGiveTheMonochromeScheme) {
  for (const char* variant : {"bw", "nocolor"}) {
    SCOPED_TRACE(variant);
    std::string dir = MakeScratchDir(std::string("mono_") + variant);
    bool bw = std::string_view(variant) == "bw";
    PtySession s(ProgramOptions(dir, bw ? std::vector<std::string>{"bw"} : std::vector<std::string>{},
                                bw ? std::vector<std::string>{} : std::vector<std::string>{"NO_COLOR=1"}));
    ASSERT_TRUE(s.WaitForText(5, 1, kMenuBar)) << s.Dump();
    EXPECT_TRUE(s.Cell(5, 12).defaultColours || s.Cell(5, 12).reverse);
    EXPECT_NE(s.Cell(5, 4).reverse, s.Cell(5, 12).reverse);
    s.SignalProgram(SIGTERM);
    EXPECT_TRUE(s.WaitExit().has_value());
  }
}

// A terminal the program cannot draw on is refused before anything is sent to it, with a
// message on standard error that shows TERM only as printable text.
TEST(TerminalBehaviour, ATerminalWithoutCursorAddressingIsRefusedUntouched) {
  // Each message is the part that must appear, not the whole output. In the last case the ESC and
  // BEL inside TERM must each come out as a question mark; sent raw, they would set the window
  // title, which is why the title is checked to be empty below.
  const struct {
    const char* term;
    const char* message;
  } kCases[] = {
      {"dumb",
       "maplecards: Terminal without cursor addressing: dumb; MAPLECARDS needs a terminal that can move"},
      {"nocup", "maplecards: Terminal without cursor addressing: nocup;"},
      {"no-such-terminal\x1b]0;owned\x07",
       "maplecards: Unknown terminal type: no-such-terminal?]0;owned? (in terminal)"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.term);
    std::string dir = MakeScratchDir("no_cursor_addressing");
    // A terminal that can clear its screen but not move the cursor, compiled for this test.
    WriteFile(dir + "/nocup.ti",
              "nocup|clears but cannot move the cursor,\n\tam, cols#80, lines#25, bel=^G, "
              "clear=\\E[H\\E[2J, cr=\\r,\n");
    // tic puts the compiled entry in the scratch directory, and TERMINFO points the program there.
    // This is done for each case, though only nocup needs it.
    ASSERT_EQ(std::system(("tic -o '" + dir + "/terminfo' '" + dir + "/nocup.ti'").c_str()), 0);
    PtySession s(ProgramOptions(dir, {}, {std::string("TERM=") + c.term, "TERMINFO=" + dir + "/terminfo"}));
    ASSERT_TRUE(s.WaitExit().has_value());
    s.Settle();
    std::string shown;
    // Rows are joined without a line break so that a wrapped message is still found: the one for
    // dumb is 95 characters, more than an 80-column row holds.
    for (int row = 1; row <= 25; ++row) shown += s.Row(row);
    EXPECT_NE(shown.find(c.message), std::string::npos) << s.Dump();
    EXPECT_EQ(RecordedExitCode(dir), 1);
    EXPECT_TRUE(SttyRestored(dir));
    EXPECT_FALSE(s.AltScreen());
    EXPECT_EQ(s.MouseMode(), 0);
    EXPECT_EQ(s.Title(), "");
  }
}

// 20 x 70 is too small in both directions. At 30 x 100 the bar must be back at row 5, column 1, so
// a larger terminal does not shift the layout.
TEST(TerminalBehaviour, ResizeRepaintsAndTooSmallShowsANotice) {
  std::string dir = MakeScratchDir(CurrentTestName());
  PtySession s(ProgramOptions(dir));
  ASSERT_TRUE(s.WaitForText(5, 1, kMenuBar)) << s.Dump();
  s.Resize(20, 70);
  ASSERT_TRUE(s.WaitUntil([&] { return s.Dump().find("80 x 25") != std::string::npos; })) << s.Dump();
  s.Resize(30, 100);
  ASSERT_TRUE(s.WaitForText(5, 1, kMenuBar)) << s.Dump();
  s.Send("q");
  ASSERT_TRUE(s.WaitForText(7, 72, "Exit")) << s.Dump();
  s.Send("x");
  ASSERT_EQ(s.WaitExit(), 0);
}

// The size is set before the session starts, so the program never has room for its menu. Esc at
// the notice ends it with code 1, unlike the 0 of a normal Exit.
TEST(TerminalBehaviour, StartingTooSmallWaitsAndEscQuitsWithTheNotice) {
  std::string dir = MakeScratchDir(CurrentTestName());
  SessionOptions options = ProgramOptions(dir);
  options.rows = 20;
  options.columns = 70;
  PtySession s(options);
  ASSERT_TRUE(s.WaitUntil([&] { return s.Dump().find("80 x 25") != std::string::npos; })) << s.Dump();
  s.Send("\x1b");
  ASSERT_TRUE(s.WaitExit().has_value());
  EXPECT_EQ(RecordedExitCode(dir), 1);
  EXPECT_TRUE(SttyRestored(dir));
}

// Where the signal arrives: at the menu, in an editor, during a pause.
struct SignalCase {
  int signal;
  const char* where;
};

class Signals : public ::testing::TestWithParam<SignalCase> {};

// The places build on each other: "pause" first goes through the editor steps, and "menu" skips
// both blocks.
TEST_P(Signals, RestoreTheTerminalAndLeaveTheFileWhole) {
  const SignalCase& c = GetParam();
  std::string dir = MakeScratchDir(std::string("signal_") + std::to_string(c.signal) + "_" + c.where);
  // 174 bytes with no line end. The last check compares the file byte for byte, so neither the
  // half-typed card nor the cancelled one may leave a trace in it.
  std::string record = "KEPT CARD" + std::string(165, ' ');
  WriteFile(dir + "/address.dat", record);
  PtySession s(ProgramOptions(dir));
  ASSERT_TRUE(s.WaitForText(5, 1, kMenuBar)) << s.Dump();
  std::string where = c.where;
  if (where == "editor" || where == "pause") {
    s.Send("a");
    ASSERT_TRUE(s.WaitForText(7, 12, "Enter New Address")) << s.Dump();
    s.Send("e");
    ASSERT_TRUE(s.WaitForText(8, 30, "   ADD NEW ADDRESS   ")) << s.Dump();
    s.Send("half typed");
    ASSERT_TRUE(s.WaitForText(10, 9, "half typed")) << s.Dump();
  }
  if (where == "pause") {
    // Completes the half-typed card up to the F or B question. Answering n to OK? then brings up
    // CANCELLED!, and the signal has to arrive while that message is showing.
    s.Send("\r8601231234\r\rct\r\r");
    ASSERT_TRUE(s.WaitForText(22, 35, "F or B?")) << s.Dump();
    s.Send("b");
    ASSERT_TRUE(s.WaitForText(22, 35, "OK? Y/N")) << s.Dump();
    s.Send("n");
    ASSERT_TRUE(s.WaitForText(22, 35, "CANCELLED!")) << s.Dump();
  }
  s.SignalProgram(c.signal);
  std::optional<int> code = s.WaitExit();
  ASSERT_TRUE(code.has_value());
  EXPECT_EQ(*code, 0);  // the wrapper shell ends normally after recording the program's end
  // A shell reports death by signal as 128 plus its number, so SIGTERM (15) must be recorded as
  // 143. A program that caught the signal and exited normally would fail here.
  EXPECT_EQ(RecordedExitCode(dir), 128 + c.signal);
  EXPECT_TRUE(SttyRestored(dir));
  EXPECT_FALSE(s.AltScreen());
  EXPECT_TRUE(s.CursorVisible());
  EXPECT_EQ(s.MouseMode(), 0);
  EXPECT_EQ(ReadFile(dir + "/address.dat"), record);
}

INSTANTIATE_TEST_SUITE_P(AtEveryPlace, Signals,
                         ::testing::Values(SignalCase{SIGTERM, "menu"}, SignalCase{SIGHUP, "menu"},
                                           SignalCase{SIGINT, "menu"}, SignalCase{SIGTERM, "editor"},
                                           SignalCase{SIGHUP, "editor"}, SignalCase{SIGINT, "editor"},
                                           SignalCase{SIGTERM, "pause"}, SignalCase{SIGINT, "pause"}),
                         [](const ::testing::TestParamInfo<SignalCase>& param) {
                           // sigabbrev_np gives the name without SIG, as in TERM_at_menu.
                           return std::string(sigabbrev_np(param.param.signal)) + "_at_" + param.param.where;
                         });

// Every other signal whose default ends the program leaves the terminal as it was too, and the
// program ends by that signal.
class EndingSignals : public ::testing::TestWithParam<int> {};

TEST_P(EndingSignals, RestoreTheTerminalAndEndTheProgramByTheSignal) {
  const int signal = GetParam();
  std::string dir = MakeScratchDir("ending_signal_" + std::to_string(signal));
  PtySession s(ProgramOptions(dir));
  ASSERT_TRUE(s.WaitForText(5, 1, kMenuBar)) << s.Dump();
  s.MouseMove(10, 10);  // any-motion reporting is on
  s.SignalProgram(signal);
  ASSERT_TRUE(s.WaitExit().has_value());
  EXPECT_EQ(RecordedExitCode(dir), 128 + signal);
  EXPECT_TRUE(SttyRestored(dir));
  EXPECT_FALSE(s.AltScreen());
  EXPECT_TRUE(s.CursorVisible());
  EXPECT_EQ(s.MouseMode(), 0);
}

// Real-time signals are handled first because sigabbrev_np returns null for them, and a
// std::string must not be built from null. SIGRTMIN + 5 becomes RTMIN_plus_5.
std::string SignalName(int signal) {
  if (signal >= SIGRTMIN) return "RTMIN_plus_" + std::to_string(signal - SIGRTMIN);
  return sigabbrev_np(signal);
}

// SIGTERM, SIGHUP and SIGINT are left to the Signals suite above.
INSTANTIATE_TEST_SUITE_P(EveryOne, EndingSignals,
                         ::testing::Values(SIGQUIT, SIGABRT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF,
                                           SIGIO, SIGPWR, SIGSTKFLT, SIGXCPU, SIGSYS, SIGTRAP, SIGBUS,
                                           SIGSEGV, SIGFPE, SIGILL, SIGRTMIN, SIGRTMIN + 5, SIGRTMAX),
                         [](const ::testing::TestParamInfo<int>& param) { return SignalName(param.param); });

TEST(TerminalBehaviour, StopFromOutsideRestoresAndContinueRepaints) {
  std::string dir = MakeScratchDir(CurrentTestName());
  SessionOptions options = ProgramOptions(dir);
  // Run the program itself, not the wrapper, so that the stop signal reaches it alone.
  options.argv = {MAPLECARDS_BINARY};
  PtySession s(options);
  ASSERT_TRUE(s.WaitForText(5, 1, kMenuBar)) << s.Dump();
  s.Signal(SIGTSTP);
  // T is the kernel's state letter for a stopped process. The screen is examined only after that
  // and after the output has settled, when the program can send nothing more.
  ASSERT_TRUE(s.WaitUntil([&] { return ProcessState(s.pid()) == 'T'; })) << ProcessState(s.pid());
  s.Settle();
  EXPECT_FALSE(s.AltScreen());
  EXPECT_TRUE(s.CursorVisible());
  s.Signal(SIGCONT);
  // No key is sent after SIGCONT, so the program must return to the alternate screen and redraw
  // the bar by itself.
  ASSERT_TRUE(s.WaitUntil([&] { return s.AltScreen(); }));
  ASSERT_TRUE(s.WaitForText(5, 1, kMenuBar)) << s.Dump();
  s.Send("q");
  ASSERT_TRUE(s.WaitForText(7, 72, "Exit")) << s.Dump();
  s.Send("x");
  // With no wrapper in between, this is the program's own exit code.
  ASSERT_EQ(s.WaitExit(), 0);
}

}  // namespace
}  // namespace e2e
