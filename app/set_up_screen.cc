// The set-up sequence that rebuilds the base screen at program start and after every command.
#include "app/set_up_screen.h"

#include "menu/menu_settings.h"
#include "menu/mouse_call.h"
#include "platform/attribute.h"

namespace app {

using enum platform::Colour;

namespace {

void CallDriver(console::Console& console, std::int16_t ax, std::int16_t bx, std::int16_t cx,
                std::int16_t dx) {
  platform::MouseRegisters regs{ax, bx, cx, dx};
  menu::MouseDriver(console, regs);
}

}  // namespace

void ResetCommandState(AppState& state) {
  records::CloseAddressFile(state.records);
  state.records.fieldStatus = "off";
}

void SetUpScreen(console::Console& console, AppState& state) {
  ResetCommandState(state);
  console.MoveCursor(1, 1);
  console.SetCursorShape(0, 0, 0);
  console.SetColour(kRed, kBlack);
  console.SetTextMode(80, ScreenRowsFor(state.switches));
  console.ClearScreen();
  DrawTitleBanner(console);
  for (int m = 1; m <= 10; ++m) state.menuTable.titleHotKey[m] = 1;
  menu::LoadMenuTable(state.menuTable);
  state.menuSettings = menu::MainMenuSettings(static_cast<std::int16_t>(state.switches.mouseEnabled));
  state.choice.menu = -1;
  console.SetColour(kBlack, kCyan);
  // The driver is reset and its pointer shown whatever the IM switch says.
  CallDriver(console, 0, 0, 0, 0);
  CallDriver(console, 1, 0, 0, 0);
  CallDriver(console, 10, 0, 0x7000, 0x0F04);
}

}  // namespace app
