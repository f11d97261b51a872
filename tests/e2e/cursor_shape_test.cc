// The field cursor as a blinking block on terminals that can set the cursor's shape, and the
// terminal's own shape back on every way out.
#include <gtest/gtest.h>
#include <signal.h>
#include <vterm.h>

#include <regex>
#include <string>

#include "tests/e2e/fault_support.h"

namespace e2e {
namespace {

// xterm's DECSCUSR as terminfo gives it: Ss "\E[%p1%d q", Se "\E[2 q" (its own steady block).
constexpr int kBlinkingBlock = 1;
constexpr int kTerminalsOwn = 2;

// The shape the program's bytes last asked for (the n of the last CSI n SP q), or -1.
int LastShapeSent(const PtySession& s) {
  static const std::regex kSetShape("\x1b\\[([0-9]+) q");
  int shape = -1;
  const std::string& out = s.RecordedOutput();
  for (std::sregex_iterator it(out.begin(), out.end(), kSetShape), end; it != end; ++it) {
    shape = std::stoi((*it)[1]);
  }
  return shape;
}

// ProgramOptions with every byte the program writes kept.
SessionOptions Recorded(SessionOptions options) {
  options.recordOutput = true;
  return options;
}

// The name field of the add card waits for a key with the cursor shown as a blinking block.
::testing::AssertionResult BlockWhileTheEditorWaits(PtySession& s) {
  if (auto r = OpenAddCard(s); !r) return r;
  const bool block = s.WaitUntil([&] {
    return LastShapeSent(s) == kBlinkingBlock && s.CursorShape() == VTERM_PROP_CURSORSHAPE_BLOCK &&
           s.CursorBlinks() && s.CursorVisible();
  });
  if (!block) {
    return ::testing::AssertionFailure()
           << "last shape sent " << LastShapeSent(s) << "; the emulator shows shape " << s.CursorShape()
           << ", blink " << s.CursorBlinks() << ", visible " << s.CursorVisible();
  }
  return ::testing::AssertionSuccess();
}

class CursorShapeWayOut : public ::testing::TestWithParam<std::string> {};

TEST_P(CursorShapeWayOut, TheTerminalsOwnShapeComesBack) {
  const std::string& way = GetParam();
  const std::string dir = MakeScratchDir("cursor_" + way);
  WriteFile(dir + "/address.dat", Record("JOHN SMITH"));
  PtySession s(Recorded(ProgramOptions(dir)));
  ASSERT_TRUE(Shows(s, 5, 1, kMenuBar));
  ASSERT_TRUE(BlockWhileTheEditorWaits(s));
  if (way == "Quit") {
    s.Send(std::string(kEsc));
    ASSERT_TRUE(AtTop(s));
    QuitAndExpectRestored(s, dir);
  } else if (way == "FatalReport") {
    // F10 before MODEM-SETUP has written com.dat.
    s.Send(std::string(kEsc));
    ASSERT_TRUE(AtTop(s));
    ASSERT_TRUE(SearchEveryCard(s));
    ASSERT_TRUE(Shows(s, 23, 31, "F10 to Dial Modem"));
    s.Send(kF10);
    ExpectFatalReport(s, dir, "File not found");
  } else {
    s.SignalProgram(way == "Sigterm" ? SIGTERM : SIGHUP);
    ASSERT_TRUE(s.WaitExit().has_value());
    EXPECT_TRUE(SttyRestored(dir));
  }
  s.Settle();
  EXPECT_EQ(LastShapeSent(s), kTerminalsOwn);
}

INSTANTIATE_TEST_SUITE_P(EveryWay, CursorShapeWayOut,
                         ::testing::Values("Quit", "FatalReport", "Sigterm", "Sighup"),
                         [](const ::testing::TestParamInfo<std::string>& way) { return way.param; });

TEST(CursorShape, AStopGivesTheShapeBackAndContinuingTakesTheBlockAgain) {
  const std::string dir = MakeScratchDir(CurrentTestName());
  SessionOptions options = Recorded(ProgramOptions(dir));
  // The program itself, not the wrapper, so that the stop signal reaches it alone.
  options.argv = {MAPLECARDS_BINARY};
  PtySession s(options);
  ASSERT_TRUE(Shows(s, 5, 1, kMenuBar));
  ASSERT_TRUE(BlockWhileTheEditorWaits(s));
  s.Signal(SIGTSTP);
  ASSERT_TRUE(s.WaitUntil([&] { return ProcessState(s.pid()) == 'T'; }));
  s.Settle();
  EXPECT_EQ(LastShapeSent(s), kTerminalsOwn);
  s.Signal(SIGCONT);
  EXPECT_TRUE(s.WaitUntil([&] { return LastShapeSent(s) == kBlinkingBlock; })) << LastShapeSent(s);
  s.Signal(SIGTERM);
  ASSERT_TRUE(s.WaitExit().has_value());
  EXPECT_EQ(LastShapeSent(s), kTerminalsOwn);
}

TEST(CursorShape, ATerminalThatCannotSetTheShapeGetsNoSuchBytes) {
  const std::string dir = MakeScratchDir(CurrentTestName());
  PtySession s(Recorded(ProgramOptions(dir, {}, {"TERM=linux"})));
  ASSERT_TRUE(Shows(s, 5, 1, kMenuBar));
  ASSERT_TRUE(OpenAddCard(s));
  s.Send(std::string(kEsc));
  ASSERT_TRUE(AtTop(s));
  QuitAndExpectRestored(s, dir);
  EXPECT_EQ(LastShapeSent(s), -1) << "the linux console's terminfo has no Ss";
}

}  // namespace
}  // namespace e2e
