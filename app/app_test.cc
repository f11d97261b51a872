// Start-up, set-up, dispatch and quitting, driven through the scripted devices.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/main_loop.h"
#include "app/set_up_screen.h"
#include "app/switches.h"
#include "platform/scripted_devices.h"
#include "testing/scratch_files.h"

namespace app {
namespace {

using platform::testing::Key;
using platform::testing::ScriptedDevices;
using platform::testing::ScriptExhausted;

// Checks the switch parser by direct calls and most of the rest by running the real main loop on
// scripted devices. A test queues its keys first, then calls Run(), which goes on until QUIT or
// until the script has no key left, and only then looks at the screen, mouse or files. The print
// question is called directly instead, once for each answer.
TEST(ReadSwitches, FindsSwitchesAnywhereInTheUpperCasedText) {
  // A switch is a plain substring: "143" gives 43 rows and "simple" turns the mouse off, while the
  // blank in "I M" breaks the match. "50 43" and "43 50" both give 50, so order does not matter.
  struct Case {
    const char* arguments;
    int mouseEnabled;
    int colourFlag;
    int rows;
  } cases[] = {
      {"", 1, 1, 25},         {"im", 0, 1, 25},    {"  simple", 0, 1, 25}, {"43", 1, 1, 43},
      {"50 43", 1, 1, 50},    {"43 50", 1, 1, 50}, {"143", 1, 1, 43},      {"bw", 1, 0, 25},
      {"Bw Im 50", 0, 0, 50}, {"I M", 1, 1, 25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    Switches s = ReadSwitches(c.arguments);
    EXPECT_EQ(s.mouseEnabled, c.mouseEnabled);
    EXPECT_EQ(s.colourFlag, c.colourFlag);
    EXPECT_EQ(ScreenRowsFor(s), c.rows);
  }
}

TEST(ReadSwitches, JoinsArgumentsWithBlanks) {
  const char* argv[] = {"maplecards", "i", "m"};
  EXPECT_EQ(JoinArguments(3, argv), "i m");
  EXPECT_EQ(ReadSwitches("  abc").commandLine, "ABC");
}

class AppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    state_.records.path = (dir_ / "address.dat").string();
    state_.modem.comPath = (dir_ / "com.dat").string();
  }
  // Runs the main loop until it returns (QUIT) or the script runs out; gives the exit code or -1.
  int Run() {
    try {
      return MainLoop(con_, state_);
    } catch (const ScriptExhausted&) {
      // MainLoop itself returns only 0, so -1 means the keys ran out while it still wanted one.
      return -1;
    }
  }

  ScriptedDevices dev_;
  // Members are built in declaration order: con_ needs dev_ before it, and dir_ below needs
  // scratch_.
  console::Console con_{dev_.devices()};
  AppState state_;
  test_support::TestDirectory scratch_;
  const std::filesystem::path dir_ = scratch_.path();
};

// No key is queued, so the script ends while the menu waits and the base screen stays as drawn.
TEST_F(AppTest, BaseScreenShowsBannerAndBarWithHelpHighlighted) {
  EXPECT_EQ(Run(), -1);
  const std::string banner1 = dev_.Row(1);
  EXPECT_EQ(banner1.substr(0, 13), std::string(13, ' '));
  // Index 13 of the string is column 14, the first block after the 13 blanks.
  EXPECT_EQ(static_cast<unsigned char>(banner1[13]), 219);
  EXPECT_NE(dev_.Row(3).find(" o o o"), std::string::npos);
  EXPECT_EQ(dev_.Attr(1, 14), 0x0C);  // light red on black
  EXPECT_EQ(dev_.Row(4, 1, 27), std::string(27, ' '));
  EXPECT_NE(dev_.Char(4, 28), ' ');
  EXPECT_EQ(dev_.Attr(4, 28), 0x04);
  EXPECT_EQ(dev_.Row(5), "  HELP    ADDRESS    SEARCH    PRINT    MODEM-SETUP        INFO..     QUIT      ");
  // The high half of an attribute holds the background, the low half the foreground: 0x1E is
  // yellow (14) on blue (1).
  for (int c = 2; c <= 7; ++c) EXPECT_EQ(dev_.Attr(5, c) & 0xF0, 0x10) << c;
  EXPECT_EQ(dev_.Attr(5, 3), 0x1E);   // the H in yellow on the highlight
  EXPECT_EQ(dev_.Attr(5, 11), 0x3E);  // the A of ADDRESS in yellow on cyan
  EXPECT_EQ(dev_.Attr(5, 12), 0x31);
  EXPECT_EQ(dev_.terminal.textModes, std::vector<int>{25});
}

TEST_F(AppTest, QuitExitIsExitCodeZeroOnAClearedScreen) {
  dev_.Type("q").Type("x");
  EXPECT_EQ(Run(), 0);
  for (int r = 1; r <= 25; ++r) {
    EXPECT_EQ(dev_.Row(r), std::string(80, ' ')) << r;
    EXPECT_EQ(dev_.Attr(r, 40), 0x07) << r;
  }
  EXPECT_FALSE(dev_.mouse.PointerVisible());
}

// Dispatch answers this Esc with kMenuTurn, so SetUpScreen does not run again and the current menu
// is kept.
TEST_F(AppTest, EscInSearchKeepsTheScreenAndTheMenu) {
  dev_.Type("s").Press(Key::kEsc);
  EXPECT_EQ(Run(), -1);
  EXPECT_EQ(dev_.Attr(5, 22) & 0xF0, 0x10);  // SEARCH is still the current title
  EXPECT_EQ(dev_.Attr(5, 3) & 0xF0, 0x30);
}

// Each choice in menu 4 ends in kTop, even one that prints nothing, so SetUpScreen resets the menu
// and HELP is highlighted again.
TEST_F(AppTest, EscInPrintRebuildsTheScreenOnHelp) {
  dev_.Type("p").Press(Key::kEsc);
  EXPECT_EQ(Run(), -1);
  EXPECT_EQ(dev_.Attr(5, 3), 0x1E);  // back on HELP
  EXPECT_EQ(dev_.Attr(5, 32) & 0xF0, 0x30);
}

TEST_F(AppTest, FiftyRowSwitchSetsTheTextMode) {
  state_.switches = ReadSwitches("43 50");
  EXPECT_EQ(Run(), -1);
  EXPECT_EQ(dev_.screen.Rows(), 50);
}

TEST_F(AppTest, PrintQuestionCancelsOnNOrEscAndPrintsOnAnyOtherKey) {
  // The braces in the last case build a two-byte string, a zero byte and then 72, not 72 zero
  // bytes.
  struct Case {
    std::string answer;
    bool prints;
  } cases[] = {{"n", false}, {"N", false}, {"\x1b", false},
               {"y", true},  {"\r", true}, {std::string{'\0', 72}, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.answer.back()));
    // Fresh devices for each answer, so the printer bytes and job count belong to that answer
    // alone.
    ScriptedDevices dev;
    console::Console con(dev.devices());
    // AskPrintGuide draws its shadow in the colours it finds, so this sets black on cyan, as
    // SetUpScreen leaves them.
    con.SetColour(0, 3);
    dev.KeyStroke(c.answer);
    AskPrintGuide(con);
    EXPECT_EQ(dev.Row(12, 29, 21), "PRINT OUT USER GUIDE?");
    EXPECT_EQ(dev.Attr(12, 29), 0x4F);
    EXPECT_EQ(!dev.printer.bytes.empty(), c.prints);
    if (c.prints) {
      EXPECT_EQ(dev.Row(14, 35, 8), "PRINTING");
      // 0xCE is 0x80 for blink, 0x40 for the red background kept from the question and 0x0E for
      // yellow.
      EXPECT_EQ(dev.Attr(14, 35), 0xCE);  // blinking yellow on red
      EXPECT_EQ(dev.printer.jobs, 1);
    } else {
      EXPECT_EQ(dev.Row(14, 35, 8), " Y or N ");
    }
    // The shadow column at 52 and the shadow row 16 in black on cyan, the box in light cyan.
    EXPECT_EQ(dev.Char(16, 52), 177);
    EXPECT_EQ(dev.Attr(16, 52), 0x30);
    EXPECT_EQ(dev.Attr(11, 27), 0x3B);
  }
}

TEST_F(AppTest, ModemSetupEscShowsThePortInMemoryAndGoesToTheTop) {
  dev_.Type("m").Press(Key::kEsc);
  EXPECT_EQ(Run(), -1);
  EXPECT_FALSE(std::filesystem::exists(state_.modem.comPath));
  EXPECT_EQ(dev_.Attr(5, 3), 0x1E);  // rebuilt: HELP again
}

}  // namespace
}  // namespace app
