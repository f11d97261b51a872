// The queries and pointer calls every menu engine step makes on the state of a pull-down call.
#include "menu/engine_state.h"

#include "menu/item_texts.h"
#include "menu/mouse_call.h"

namespace menu {

// Keeps the low byte, so 0x11F gives 0x1F and -1 gives 0xFF.
std::uint8_t Attribute(std::int16_t value) { return static_cast<std::uint8_t>(value & 0xFF); }

// The high four bits come from the base and the low four from the setting: base 0x1F with hot-key
// colour 14 gives 0x1E.
std::uint8_t HotKeyAttribute(const MenuEngine& engine, std::int16_t base) {
  return static_cast<std::uint8_t>((base & 0xF0) | (engine.settings.hotKeyColour & 15));
}

// The range check guards the table index; a current menu out of range counts as empty, so loops
// over its items do not run.
std::int16_t ItemCount(const MenuEngine& engine) {
  if (engine.currentMenu < 0 || engine.currentMenu > kLastMenu) return 0;
  return engine.table.itemCount[engine.currentMenu];
}

bool IsSeparator(const MenuEngine& engine, int item) {
  if (item < 1 || item > kLastItem || engine.currentMenu < 0 || engine.currentMenu > kLastMenu) return false;
  return IsSeparatorText(engine.table.itemText[engine.currentMenu][item]);
}

std::int16_t CallMouse(MenuEngine& engine, std::int16_t function, std::int16_t bx) {
  return MouseCall(engine.console, engine.settings.mouseEnabled, function, bx).bx;
}

// Answers the table's number and not a bool, because callers differ: some test for 0, others for
// exactly 1. An item or menu out of range reads as 0.
int ItemEnabled(const MenuEngine& engine, int item) {
  if (item < 1 || item > kLastItem || engine.currentMenu < 0 || engine.currentMenu > kLastMenu) return 0;
  return engine.table.itemEnabled[engine.currentMenu][item];
}

void HidePointer(MenuEngine& engine) { CallMouse(engine, kHidePointer); }
void ShowPointer(MenuEngine& engine) { CallMouse(engine, kShowPointer); }

}  // namespace menu
