// Pull-down menu engine: walks the bar and the boxes and returns the user's choice.
#pragma once

#include "console/console.h"
#include "menu/menu_choice.h"
#include "menu/menu_settings.h"
#include "menu/menu_table.h"

namespace menu {

// Draws the bar and lets the user choose by keyboard or mouse. The table comes back with its item
// texts trimmed, separators enabled without hot key or mark, and the marks changed by the choice.
void PullDown(console::Console& console, const MenuSettings& settings, MenuTable& table, MenuChoice& choice);

}  // namespace menu
