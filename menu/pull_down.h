// Pull-down menu engine: walks the bar and the boxes and returns the user's choice.
#pragma once

#include <cstdint>
#include <string>

#include "console/console.h"
#include "menu/menu_table.h"

namespace menu {

// What the engine is handed on every call besides the table. Attributes are PC text attributes;
// only the low four bits of hotKeyColour are used, as the foreground of hot-key letters.
struct MenuSettings {
  std::string barText;
  std::int16_t barRow = 1;
  std::int16_t barColumn = 1;
  std::int16_t normalAttribute = 0x31;
  std::int16_t hotKeyColour = 0x7E;
  std::int16_t highlightAttribute = 0x1B;
  std::int16_t inactiveAttribute = 0x3F;
  std::int16_t mouseEnabled = 1;      // any value but 1 makes the mouse read as absent
  std::int16_t closeBoxOnReturn = 1;  // 1: the open box is removed before the engine returns
  std::int16_t windowStyle = -5;      // shadow direction (|style| 2 to 5); negative zooms open
  std::int16_t sound = 1;             // non-zero: refusals sound the two-tone signal
};

// In: the title to start on (below 1 counts as 1) and, when item is negative, a request that the
// chosen row blink. Out: the current title and the chosen item, 0 when nothing was chosen.
struct MenuChoice {
  std::int16_t menu = -1;
  std::int16_t item = 1;
};

// Draws the bar and lets the user choose by keyboard or mouse. The table comes back with its item
// texts trimmed, separators enabled without hot key or mark, and the marks changed by the choice.
void PullDown(console::Console& console, const MenuSettings& settings, MenuTable& table,
              MenuChoice& choice);

}  // namespace menu
