// Tests of the console services over the scripted devices.
#include "console/console.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/attribute.h"
#include "platform/scripted_devices.h"

namespace console {
namespace {

using namespace std::chrono_literals;
using platform::Duration;
using platform::testing::Key;
using platform::testing::KeyText;
using platform::testing::ScriptedDevices;
using platform::testing::ScriptExhausted;

// Runs the console services against scripted devices and checks what reaches the screen, clock,
// speaker, printer and serial port. Each test gets a new fixture, already in 80 by 25 mode, so
// cursor, colours and printer column start from their defaults. Tests queue keys and delays on the
// rig, call the console, then compare the devices' records. Waits move the scripted clock, which
// lets the tests demand exact durations, and a wait with nothing left in the script throws
// ScriptExhausted instead of hanging.
class ConsoleTest : public ::testing::Test {
 protected:
  // The console starts with a row count of 0, so this call does reach the terminal;
  // SetTextModeOnlyActsOnAChange counts on finding that one entry.
  ConsoleTest() { console.SetTextMode(80, 25); }

  // Must stay declared before the console, which is built from its devices and keeps a reference
  // to them until it is destroyed.
  ScriptedDevices rig;
  Console console{rig.devices()};
};

TEST_F(ConsoleTest, WriteNumberPutsSignOrBlankBeforeAndBlankAfter) {
  const struct {
    long number;
    std::string text;
  } kCases[] = {{12, " 12 "}, {-3, "-3 "}, {0, " 0 "}, {-32768, "-32768 "}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.number);
    console.MoveCursor(2, 1);
    console.WriteNumber(c.number);
    EXPECT_EQ(rig.Row(2, 1, static_cast<int>(c.text.size())), c.text);
    EXPECT_EQ(console.CursorColumn(), static_cast<int>(c.text.size()) + 1);
  }
  // The loop left the cursor on row 2 behind the last number, so the line end leads to row 3.
  console.WriteNumber(7, true);
  EXPECT_EQ(console.CursorRow(), 3);
  EXPECT_EQ(console.CursorColumn(), 1);
}

TEST_F(ConsoleTest, TextEndingInColumn80TakesOnlyOneRow) {
  const std::string full(80, 'x');
  console.MoveCursor(3, 1);
  console.WriteText(full);
  EXPECT_EQ(console.CursorRow(), 4);
  EXPECT_EQ(console.CursorColumn(), 1);

  // Filling column 80 has already moved the cursor to row 7 and set the wrap flag, so WriteLine
  // leaves out its own line end.
  console.MoveCursor(6, 1);
  console.WriteLine(full);
  EXPECT_EQ(console.CursorRow(), 7) << "the line end after column 80 takes no further row";

  console.MoveCursor(9, 1);
  console.WriteLine(std::string(79, 'y'));
  EXPECT_EQ(console.CursorRow(), 10);

  // A move or more writing forgets the wrap, so the next line end counts again.
  console.MoveCursor(12, 1);
  console.WriteText(full);
  // The cursor is already at row 13, column 1; the move changes nothing but the wrap flag, and so
  // WriteLine goes on to row 14.
  console.MoveCursor(13, 1);
  console.WriteLine();
  EXPECT_EQ(console.CursorRow(), 14);
  console.MoveCursor(15, 1);
  // The 80 characters wrap from row 15 to 16, then the z clears the flag, so the line end counts
  // and leads to row 17.
  console.WriteText(full + "z");
  console.WriteLine();
  EXPECT_EQ(console.CursorRow(), 17);
  EXPECT_EQ(rig.Char(16, 1), 'z');
}

TEST_F(ConsoleTest, BottomRowScrollsOnLineEndAndOnWrap) {
  console.SetColour(1, 2);
  console.MoveCursor(24, 1);
  console.WriteText("upper");
  console.MoveCursor(25, 1);
  // The line end on row 25 scrolls instead of moving down: both texts rise one row, and the new
  // bottom row takes the current colours, not the default ones.
  console.WriteLine("lower");
  EXPECT_EQ(rig.Row(23, 1, 5), "upper");
  EXPECT_EQ(rig.Row(24, 1, 5), "lower");
  EXPECT_EQ(rig.Row(25), std::string(80, ' '));
  EXPECT_EQ(rig.Attr(25, 40), platform::MakeAttribute(1, 2));
  EXPECT_EQ(console.CursorRow(), 25);
  EXPECT_EQ(console.CursorColumn(), 1);

  // The 80th character scrolls at once, before the b is written, so the full row is already on row
  // 24 when b lands in column 1 of row 25.
  console.WriteText(std::string(80, 'a') + "b");
  EXPECT_EQ(rig.Row(24), std::string(80, 'a'));
  EXPECT_EQ(rig.Row(25, 1, 2), "b ");
  EXPECT_EQ(console.CursorColumn(), 2);
}

TEST_F(ConsoleTest, ClearScreenUsesCurrentColoursAndHomesCursor) {
  console.MoveCursor(10, 10);
  console.WriteText("old");
  console.SetColour(0, 3);
  console.ClearScreen();
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      ASSERT_EQ(rig.screen.Get(row, column), (platform::Cell{' ', 0x30})) << row << "," << column;
    }
  }
  EXPECT_EQ(console.CursorRow(), 1);
  EXPECT_EQ(console.CursorColumn(), 1);
}

TEST_F(ConsoleTest, SetColourBlinksAboveFifteenAndKeepsOmittedBackground) {
  // The blink flag shares the high half of the attribute with the background: 8 + 1 gives 9, and
  // colour 14 is E. Setting colour 4 alone then drops the blink but keeps background 1, giving
  // 0x14.
  console.SetColour(14 + 16, 1);
  EXPECT_EQ(console.Attribute(), 0x9E);
  console.SetColour(4);
  EXPECT_EQ(console.Attribute(), 0x14);
  console.WriteText("R");
  EXPECT_EQ(rig.Attr(1, 1), 0x14);
}

TEST_F(ConsoleTest, SetTextModeOnlyActsOnAChange) {
  EXPECT_EQ(rig.terminal.textModes, std::vector<int>{25}) << "the first call always sets the mode";
  console.WriteText("kept");
  console.SetTextMode(80, 25);
  EXPECT_EQ(rig.terminal.textModes.size(), 1u);
  EXPECT_EQ(rig.Row(1, 1, 4), "kept");

  console.SetTextMode(80, 50);
  EXPECT_EQ(rig.terminal.textModes.back(), 50);
  EXPECT_EQ(rig.screen.Rows(), 50);
  // Function 0 resets the mouse and answers -1 in ax; function 3 reads its position. With 50 rows
  // of 8 units the middle is 200, where 25 rows would give 100.
  platform::MouseRegisters regs{0, 0, 0, 0};
  rig.mouse.Call(regs);
  EXPECT_EQ(regs.ax, -1);
  regs = {3, 0, 0, 0};
  rig.mouse.Call(regs);
  EXPECT_EQ(regs.dx, 25 * 8) << "the mouse centres on the new screen";

  EXPECT_THROW(console.SetTextMode(80, 30), platform::FatalError);
  EXPECT_THROW(console.SetTextMode(40, 25), platform::FatalError);
}

TEST_F(ConsoleTest, KeysAreReadWaitedForAndFlushed) {
  EXPECT_EQ(console.ReadKey(), "");
  rig.Delay(3s).Press(Key::kF10);
  EXPECT_EQ(console.WaitKey(), KeyText(Key::kF10));
  EXPECT_EQ(rig.clock.Elapsed(), 3s);

  // Type-ahead is in the key queue at once, without a wait. After the flush both queue and script
  // are empty, so WaitKey runs out of script.
  rig.TypeAhead("a").TypeAhead("b");
  console.FlushTypeAhead();
  EXPECT_EQ(console.ReadKey(), "");
  EXPECT_THROW(console.WaitKey(), ScriptExhausted);
}

TEST_F(ConsoleTest, TimeTextRoundsToTheNearestSecond) {
  // Half a second is added before the division, so 13:05:59.600 becomes 47160 whole seconds, or
  // 13:06:00. The remainder by a day's 86400 seconds turns 23:59:59.500 into midnight, not
  // 24:00:00.
  const struct {
    platform::LocalTime time;
    std::string text;
  } kCases[] = {
      {{1995, 3, 3, 13, 5, 59, 600}, "13:06:00"}, {{1995, 3, 3, 13, 5, 59, 499}, "13:05:59"},
      {{1995, 3, 3, 9, 59, 59, 500}, "10:00:00"}, {{1995, 3, 3, 23, 59, 59, 500}, "00:00:00"},
      {{1995, 3, 3, 0, 0, 0, 0}, "00:00:00"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    rig.clock.Set(c.time);
    EXPECT_EQ(console.TimeText(), c.text);
  }
  rig.clock.Set({1995, 3, 3, 10, 0, 0, 0});
  EXPECT_EQ(console.DateText(), "03-03-1995");
}

TEST_F(ConsoleTest, PauseWithAKeyAlreadyWaitingLastsItsFullTime) {
  rig.TypeAhead("k");
  // Pause compares the queue's size with what it was at the start: one key waiting stays one, so
  // only the deadline ends it.
  console.Pause(2);
  EXPECT_EQ(rig.clock.Elapsed(), 2s);
  EXPECT_EQ(console.ReadKey(), "k");
}

TEST_F(ConsoleTest, KeyDuringPauseEndsItAndStaysWaiting) {
  rig.TypeAhead("k");
  rig.Delay(500ms).Type("x").Type("y");
  // The x raises the queue from one key to two, which ends the pause at 500 ms; the y is still in
  // the script.
  console.Pause(2);
  EXPECT_EQ(rig.clock.Elapsed(), 500ms);
  EXPECT_EQ(console.ReadKey(), "k");
  EXPECT_EQ(console.ReadKey(), "x");
  EXPECT_FALSE(rig.ScriptDone()) << "the pause took no more input than the key that ended it";
}

TEST_F(ConsoleTest, PauseZeroWaitsForAKeyOnly) {
  rig.Delay(1h).Type("x");
  console.Pause(0);
  EXPECT_EQ(rig.clock.Elapsed(), 1h);
  EXPECT_EQ(console.ReadKey(), "x");
  EXPECT_THROW(console.Pause(0), ScriptExhausted);
}

TEST_F(ConsoleTest, ToneAndTuneTakeTheirPlayingTime) {
  console.Tone(440, 18.2);
  ASSERT_EQ(rig.speaker.sounds.size(), 1u);
  EXPECT_EQ(rig.speaker.sounds[0].duration, 1s);
  EXPECT_EQ(rig.clock.Elapsed(), 1s);

  // At tempo 120 a whole note lasts 2 s, so the default quarter note takes 500 ms. In the third
  // case an eighth (250 ms) and a dotted eighth (375 ms) make 625 ms.
  const struct {
    std::string notes;
    Duration duration;
  } kCases[] = {
      {"l 40 a c b e d", 250ms},       // 5 notes of 2/40 s
      {"c", 500ms},                    // a quarter note at 120 a minute
      {"L8 C D.", 625ms},              // a dotted note lasts half again
      {"c8 d2 e", 1750ms},             // a length after a note is that note's own
      {"T60 C", 1s},                   // tempo
      {"P2 c", 1500ms},                // rest
      {"O3 C# E- F+ >C <C", 2500ms},   // octaves and sharps change no length
      {"MS L16 CC ML N40 N0", 500ms},  // articulation, note numbers (0 is a rest)
      {"L0 T5 O9 C", 500ms},           // out of range values are ignored
      {"xyz;!", 0ms},
  };
  // PlayTune builds a new reader for every text, so an L or T in one case does not carry over to
  // the next.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.notes);
    const Duration before = rig.clock.Elapsed();
    console.PlayTune(c.notes);
    EXPECT_EQ(rig.speaker.sounds.back().notes, c.notes);
    // Exact equality holds because the sum of floating-point note lengths is rounded to the
    // nearest nanosecond.
    EXPECT_EQ(rig.speaker.sounds.back().duration, c.duration);
    EXPECT_EQ(rig.clock.Elapsed() - before, c.duration);
  }
  EXPECT_EQ(rig.speaker.Beeps(), 0);
  console.Beep();
  EXPECT_EQ(rig.speaker.Beeps(), 1);
}

TEST_F(ConsoleTest, PrinterKeepsItsColumnForTabs) {
  console.PrinterWrite("abc");
  EXPECT_EQ(console.PrinterColumn(), 4);
  console.PrinterTab(10);
  EXPECT_EQ(rig.printer.bytes, "abc      ");
  console.PrinterTab(10);
  EXPECT_EQ(rig.printer.bytes, "abc      ") << "already at the column";
  console.PrinterWriteLine("d");
  EXPECT_EQ(console.PrinterColumn(), 1);

  rig.printer.bytes.clear();
  // 29 characters put the printer at column 30, past 26, so the tab ends the line first and then
  // writes 25 blanks. Clearing the recorded bytes does not touch the console's column, which the
  // line end above had set back to 1.
  console.PrinterWrite(std::string(29, 'n'));
  console.PrinterTab(26);
  EXPECT_EQ(rig.printer.bytes, std::string(29, 'n') + "\r\n" + std::string(25, ' '));
  EXPECT_EQ(console.PrinterColumn(), 26);

  console.PrinterEndJob();
  EXPECT_EQ(rig.printer.jobs, 1);
  rig.printer.failWith = "Out of paper";
  EXPECT_THROW(console.PrinterWriteLine("x"), platform::FatalError);
}

TEST_F(ConsoleTest, RunCommandSendsTheEchoTextToTheSerialPort) {
  console.RunCommand("echo atdt5551234 > com1");
  // The trailing blanks belong to the text: only the seven characters of the redirection are cut
  // from the end, and nothing is trimmed.
  const std::string blankNumber = "atdt" + std::string(7, ' ');  // a card with blank telephone fields
  console.RunCommand("echo " + blankNumber + " > com2");
  ASSERT_EQ(rig.serial.sent.size(), 2u);
  EXPECT_EQ(rig.serial.sent[0], (std::pair<int, std::string>{1, "atdt5551234\r\n"}));
  EXPECT_EQ(rig.serial.sent[1], (std::pair<int, std::string>{2, blankNumber + "\r\n"}));
}

TEST_F(ConsoleTest, RunCommandRefusesEveryOtherLine) {
  // Each line breaks one condition or more: a wrong port, a redirection not at the very end, or a
  // forbidden character in the text. "echo  > com1" is exactly 12 characters, the length of the
  // two fixed parts, so it holds no text to send.
  for (const char* line :
       {"", "dir", "echo atdt5551234 > com3", "echo atdt5551234 >com1", "echo atdt5551234 > com1; rm -rf x",
        "echo a > b > com1", "echo a | sh > com1", "echo $(reboot) & > com1", "echo  > com1",
        "cmd /c echo x > com1", "echo x > /dev/ttyS0", "echo x\n > com1"}) {
    SCOPED_TRACE(line);
    try {
      console.RunCommand(line);
      // Records the failure without leaving the loop, so the remaining lines are still tried.
      ADD_FAILURE() << "ran";
    } catch (const platform::FatalError& error) {
      EXPECT_EQ(error.where(), "RunCommand");
    }
  }
  EXPECT_TRUE(rig.serial.sent.empty());
}

TEST_F(ConsoleTest, FatalReportNamesTheErrorAtTheBottomAndWaitsForAFreshKey) {
  console.SetColour(0, 3);
  console.ClearScreen();
  // These keys are already queued, while k comes only once the report waits; if the queued ones
  // could end the report, k would be left in the script.
  rig.TypeAhead("early");
  rig.Type("k");
  ShowFatalReport(console,
                  platform::FatalError("Disk full: address.dat: No space left on device", "WriteRecord"));
  const std::string line = "Disk full: address.dat: No space left on device in WriteRecord";
  EXPECT_EQ(rig.Row(24), line + std::string(80 - line.size(), ' '));
  EXPECT_EQ(rig.Row(25, 1, 31), "Hit any key to return to system");
  // The report appears in light grey on black, although the screen was just cleared in other
  // colours.
  EXPECT_EQ(rig.Attr(25, 1), 0x07);
  EXPECT_TRUE(rig.ScriptDone()) << "the key typed before the report does not dismiss it";
}

TEST_F(ConsoleTest, AFatalReportWiderThanTheScreenIsBrokenAtBlanks) {
  const std::string word(90, 'W');
  const struct {
    std::string what;
    std::vector<std::string> rows;  // the report's rows above "Hit any key"
  } kCases[] = {
      {std::string(61, 'x') + " 2 4", {std::string(61, 'x') + " 2 4 in WriteRecord"}},
      {std::string(72, 'x') + " fills the first row and more",
       {std::string(72, 'x') + " fills", "the first row and more in WriteRecord"}},
      {word, {word.substr(0, 80), word.substr(80) + " in WriteRecord"}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    console.ClearScreen();
    rig.Type("k");
    ShowFatalReport(console, platform::FatalError(c.what, "WriteRecord"));
    const int first = 25 - static_cast<int>(c.rows.size());
    for (std::size_t i = 0; i < c.rows.size(); ++i) {
      EXPECT_EQ(rig.Row(first + static_cast<int>(i)), c.rows[i] + std::string(80 - c.rows[i].size(), ' '));
    }
    EXPECT_EQ(rig.Row(first - 1), std::string(80, ' '));
    EXPECT_EQ(rig.Row(25, 1, 31), "Hit any key to return to system");
  }
}

}  // namespace
}  // namespace console
