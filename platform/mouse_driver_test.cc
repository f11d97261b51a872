// Tests of the mouse driver emulation: counts, pixel positions, show/hide level and absence.
#include "platform/mouse_driver.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

// Plays both sides of the mouse driver: tests feed terminal reports in, issue driver calls and
// compare the registers that come back. This helper returns the registers as the call left them,
// so arguments the driver should not touch can be checked along with its answers. State carries
// over from call to call within a test, and asking for a press or release count clears it, so the
// order of the calls matters.
MouseRegisters Call(MouseDriverEmulation& mouse, int ax, int bx = 0, int cx = 0, int dx = 0) {
  MouseRegisters regs{static_cast<std::int16_t>(ax), static_cast<std::int16_t>(bx),
                      static_cast<std::int16_t>(cx), static_cast<std::int16_t>(dx)};
  mouse.Call(regs);
  return regs;
}

void ExpectRegisters(const MouseRegisters& regs, int ax, int bx, int cx, int dx) {
  EXPECT_EQ(regs.ax, ax);
  EXPECT_EQ(regs.bx, bx);
  EXPECT_EQ(regs.cx, cx);
  EXPECT_EQ(regs.dx, dx);
}

class MouseDriverTest : public ::testing::Test {
 protected:
  MouseDriverTest() {
    mouse.SetPresent(true);
    // Starts from a reset: pointer hidden at level -1, no buttons down, no counts.
    Call(mouse, 0);
  }
  void Report(MouseEvent::Kind kind, int button, int row, int column) {
    mouse.Feed({kind, button, row, column});
  }

  MouseDriverEmulation mouse;
};

TEST_F(MouseDriverTest, ResetAnswersInstalledAndCentresThePointer) {
  Report(MouseEvent::Kind::kPress, 0, 3, 3);
  // A reset answers in AX and BX only; the 9s in CX and DX come back untouched.
  ExpectRegisters(Call(mouse, 0, 9, 9, 9), -1, 2, 9, 9);
  // The centre is 80 / 2 * 8 = 320 across and, with 25 / 2 rounded down to 12, 12 * 8 = 96 down.
  ExpectRegisters(Call(mouse, 3), 3, 0, 320, 96);
  ExpectRegisters(Call(mouse, 5, 0), 0, 0, 0, 0);
  mouse.SetScreenRows(50);
  // A new row count moves the pointer only at the next reset: 50 / 2 * 8 = 200.
  Call(mouse, 0);
  EXPECT_EQ(Call(mouse, 3).dx, 200);
}

TEST_F(MouseDriverTest, ReportsBecomePixelPositionsClampedToTheScreen) {
  // Row 5, column 10 gives x = 9 * 8 = 72 and y = 4 * 8 = 32; row 99, column 200 is held to cell
  // 25, 80, and values below 1 to the first cell.
  const struct {
    int row, column, x, y;
  } kCases[] = {{1, 1, 0, 0}, {5, 10, 72, 32}, {25, 80, 632, 192}, {99, 200, 632, 192}, {0, -4, 0, 0}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(::testing::Message() << c.row << "," << c.column);
    Report(MouseEvent::Kind::kMove, 0, c.row, c.column);
    const MouseRegisters regs = Call(mouse, 3);
    EXPECT_EQ(regs.cx, c.x);
    EXPECT_EQ(regs.dx, c.y);
    EXPECT_EQ(mouse.PointerRow(), c.y / 8 + 1);
    EXPECT_EQ(mouse.PointerColumn(), c.x / 8 + 1);
  }
}

TEST_F(MouseDriverTest, PressAndReleaseCountsPerButtonClearWhenAsked) {
  Report(MouseEvent::Kind::kPress, 0, 3, 5);
  Report(MouseEvent::Kind::kRelease, 0, 4, 6);
  Report(MouseEvent::Kind::kPress, 1, 7, 7);
  Report(MouseEvent::Kind::kPress, 0, 10, 20);
  // Left is bit 0 and right bit 1, so both give 3.
  EXPECT_EQ(Call(mouse, 3).bx, 3) << "both buttons down";

  // Two left presses, the last at row 10, column 20: x = 152, y = 72.
  ExpectRegisters(Call(mouse, 5, 0), 3, 2, 152, 72);
  // Asking cleared the count but not the position, which still replaces the 1s passed in.
  ExpectRegisters(Call(mouse, 5, 0, 1, 1), 3, 0, 152, 72);
  ExpectRegisters(Call(mouse, 6, 0), 3, 1, 40, 24);
  ExpectRegisters(Call(mouse, 6, 1), 3, 0, 0, 0);
  ExpectRegisters(Call(mouse, 5, 1), 3, 1, 48, 48);

  Report(MouseEvent::Kind::kRelease, 1, 2, 2);
  EXPECT_EQ(Call(mouse, 3).bx, 1);
  EXPECT_EQ(Call(mouse, 6, 1).bx, 1);
  EXPECT_EQ(Call(mouse, 6, 1).bx, 0);
  EXPECT_EQ(Call(mouse, 6, 7).bx, 0) << "a button the driver does not have";
}

TEST_F(MouseDriverTest, PointerShowsAtLevelZeroAfterTheFirstReport) {
  Call(mouse, 1);
  EXPECT_FALSE(mouse.PointerVisible()) << "the terminal has not said where the mouse is";
  Report(MouseEvent::Kind::kMove, 0, 2, 2);
  EXPECT_TRUE(mouse.PointerVisible());

  Call(mouse, 1);  // a show at level 0 does not raise it further
  Call(mouse, 2);
  EXPECT_FALSE(mouse.PointerVisible());
  // The second hide takes the level to -2, so one show reaches only -1 and it takes another to get
  // back to 0.
  Call(mouse, 2);
  Call(mouse, 1);
  EXPECT_FALSE(mouse.PointerVisible());
  Call(mouse, 1);
  EXPECT_TRUE(mouse.PointerVisible());
  Call(mouse, 0);
  EXPECT_FALSE(mouse.PointerVisible()) << "a reset hides the pointer";
}

TEST_F(MouseDriverTest, SetTextPointerKeepsTheMasks) {
  // Both values differ from the initial masks, so reading them back shows that the call stored
  // them.
  Call(mouse, 10, 0, 0x7700, 0x0F18);
  EXPECT_EQ(mouse.ScreenMask(), 0x7700);
  EXPECT_EQ(mouse.PointerMask(), 0x0F18);
}

TEST(MouseDriverAbsentTest, EveryCallLeavesTheRegistersAsPassed) {
  MouseDriverEmulation mouse;
  mouse.Feed({MouseEvent::Kind::kPress, 0, 3, 3});
  for (int function : {0, 1, 2, 3, 5, 6, 10}) {
    SCOPED_TRACE(function);
    // Without a driver even AX keeps the function number, which is how a caller can tell that
    // reset was not answered with -1.
    ExpectRegisters(Call(mouse, function, 1, 2, 3), function, 1, 2, 3);
  }
  EXPECT_FALSE(mouse.PointerVisible());
}

}  // namespace
}  // namespace platform
