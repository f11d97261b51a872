// Tests of the scripted devices that every flow test relies on: script timing, fake clock, key texts.
#include "platform/scripted_devices.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>

namespace platform::testing {
namespace {

using namespace std::chrono_literals;

// Checks the script, clock and key texts by small cases with exact numbers. The terminal tests
// queue steps, call Wait by hand and look at the clock, the key queue and the mouse registers
// after it. The other tests compare calendar fields and keystroke bytes directly.
TEST(ScriptedTerminalTest, DelaysRunOutAcrossTimedWaits) {
  ScriptedDevices rig;
  rig.Delay(3s).Type("a").Delay(1s);
  rig.terminal.Wait(2s);
  EXPECT_EQ(rig.clock.Elapsed(), 2s);
  EXPECT_TRUE(rig.keys.Empty());
  rig.terminal.Wait(2s);  // the last second of the delay, then the key
  // Not 4 s: the key ends the wait with one second of its timeout unspent.
  EXPECT_EQ(rig.clock.Elapsed(), 3s);
  EXPECT_EQ(rig.keys.Pop(), "a");
  rig.terminal.Wait(5s);  // the trailing delay and then the rest of the timeout pass
  EXPECT_EQ(rig.clock.Elapsed(), 8s);
  EXPECT_THROW(rig.terminal.Wait(std::nullopt), ScriptExhausted);
  // The wait that threw counts too, as Wait counts before it looks at the script.
  EXPECT_EQ(rig.terminal.waits, 4);
}

TEST(ScriptedTerminalTest, EachWaitDeliversOneKeyOrMouseStep) {
  ScriptedDevices rig;
  rig.Type("xy").MousePress(0, 3, 4);
  rig.terminal.Wait(std::nullopt);
  EXPECT_EQ(rig.keys.Size(), 1u);
  rig.terminal.Wait(std::nullopt);
  rig.terminal.Wait(std::nullopt);
  MouseRegisters regs{3, 0, 0, 0};
  rig.mouse.Call(regs);
  EXPECT_EQ(regs.bx, 1);
  // Positions come back in steps of eight from zero: column 4 gives (4 - 1) * 8 = 24 and row 3
  // gives 16.
  EXPECT_EQ(regs.cx, 24);
  EXPECT_EQ(regs.dx, 16);
  EXPECT_TRUE(rig.ScriptDone());
}

TEST(FakeClockTest, ElapsedTimeCarriesThroughTheCalendar) {
  FakeClock clock;
  clock.Set({1995, 12, 31, 23, 59, 59, 900});
  clock.Advance(200ms);
  const LocalTime now = clock.Now();
  EXPECT_EQ((std::array{now.year, now.month, now.day, now.hour, now.minute, now.second, now.millisecond}),
            (std::array{1996, 1, 1, 0, 0, 0, 100}));
  // The 200 ms from before still count, so the clock ends at 12:00:00.200 on the leap day.
  clock.Set({1996, 2, 28, 12, 0, 0, 0});
  clock.Advance(24h);
  EXPECT_EQ(clock.Now().day, 29);
}

TEST(KeyTextTest, NamedAndAltKeysGiveThePcKeystrokes) {
  const struct {
    // Extended keys are written as character lists, since a string literal would end at its
    // leading NUL.
    std::string text, expected;
  } kCases[] = {
      {KeyText(Key::kEsc), "\x1b"},
      {KeyText(Key::kEnter), "\r"},
      {KeyText(Key::kBackspace), "\b"},
      {KeyText(Key::kTab), "\t"},
      {KeyText(Key::kUp), {'\0', 72}},
      {KeyText(Key::kDel), {'\0', 83}},
      {KeyText(Key::kF1), {'\0', 59}},
      {KeyText(Key::kF10), {'\0', 68}},
      {KeyText(Key::kF12), {'\0', char(134)}},
      {AltKeyText('q'), {'\0', 16}},
      {AltKeyText('L'), {'\0', 38}},
      {AltKeyText('m'), {'\0', 50}},
  };
  for (std::size_t i = 0; i < std::size(kCases); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(kCases[i].text, kCases[i].expected);
  }
}

}  // namespace
}  // namespace platform::testing
