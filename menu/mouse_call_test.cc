// The driver calls: MouseCall reads the mouse as absent unless it is enabled with exactly 1.
#include "menu/mouse_call.h"

#include <gtest/gtest.h>

#include "platform/scripted_devices.h"

namespace menu {
namespace {

TEST(MouseCall, AsksTheDriverOnlyWhenEnabledIsOne) {
  struct Case {
    int enabled;
    bool present;
    platform::MouseRegisters expected;
  } cases[] = {
      {1, true, {3, 1, 8 * 9, 8 * 4}},  // left button down at row 5, column 10
      {1, false, {3, 0, 7, 9}},         // no driver: the registers come back as passed
      {0, true, {0, 0, 0, 0}},
      {2, true, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.enabled);
    platform::testing::ScriptedDevices dev;
    console::Console con(dev.devices());
    dev.mouse.SetPresent(c.present);
    dev.mouse.Feed({platform::MouseEvent::Kind::kPress, 0, 5, 10});
    platform::MouseRegisters regs{3, 0, 7, 9};
    MouseCall(con, regs, c.enabled);
    EXPECT_EQ(regs.ax, c.expected.ax);
    EXPECT_EQ(regs.bx, c.expected.bx);
    EXPECT_EQ(regs.cx, c.expected.cx);
    EXPECT_EQ(regs.dx, c.expected.dx);
  }
}

TEST(MouseDriver, AlwaysCallsTheDriver) {
  platform::testing::ScriptedDevices dev;
  console::Console con(dev.devices());
  platform::MouseRegisters regs{0, 0, 0, 0};
  MouseDriver(con, regs);
  EXPECT_EQ(regs.ax, -1);  // reset: a driver is installed
}

}  // namespace
}  // namespace menu
