// The two ways the program calls the mouse driver: always, or only when the mouse is enabled.
#include "menu/mouse_call.h"

namespace menu {

void MouseDriver(console::Console& console, platform::MouseRegisters& regs) {
  console.devices().mouse.Call(regs);
}

void MouseCall(console::Console& console, platform::MouseRegisters& regs, int enabled) {
  if (enabled == 1) {
    MouseDriver(console, regs);
  } else {
    regs = platform::MouseRegisters{};
  }
}

platform::MouseRegisters MouseCall(console::Console& console, int enabled, std::int16_t ax, std::int16_t bx,
                                   std::int16_t cx, std::int16_t dx) {
  platform::MouseRegisters regs{ax, bx, cx, dx};
  MouseCall(console, regs, enabled);
  return regs;
}

}  // namespace menu
