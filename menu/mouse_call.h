// The two ways the program calls the mouse driver: always, or only when the mouse is enabled.
#pragma once

#include <cstdint>

#include "console/console.h"
#include "platform/mouse_driver.h"

namespace menu {

// Issues the driver call with the four registers and leaves the driver's answer in them.
void MouseDriver(console::Console& console, platform::MouseRegisters& regs);

// The menu engine's path to the driver: with enabled 1 as MouseDriver; with any other value
// the driver is not called and all four registers read 0, so the mouse looks absent.
void MouseCall(console::Console& console, platform::MouseRegisters& regs, int enabled);

// The same with the registers given as values; the driver's answer is returned.
platform::MouseRegisters MouseCall(console::Console& console, int enabled, std::int16_t ax,
                                   std::int16_t bx = 0, std::int16_t cx = 0, std::int16_t dx = 0);

}  // namespace menu
