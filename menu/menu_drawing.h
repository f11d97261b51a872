// What the menu engine draws: the highlighted title, hot-key letters, the box and its rows.
#pragma once

#include <cstdint>
#include <string>

#include "menu/engine_state.h"

namespace menu {

enum class BarHotKeys { kColoured, kPlain };

// Brings currentMenu into 1 to menuCount (wrapping), draws the previous title plain and the
// current one highlighted, each with one blank on either side.
void HighlightTitle(MenuEngine& engine);
// Colours the titles' hot-key letters (kColoured) or gives them their title's attribute (kPlain).
void ShowBarHotKeys(MenuEngine& engine, BarHotKeys form);
// Replaces the open box by the current menu's box, framed, with its rows; nothing highlighted.
void OpenMenuBox(MenuEngine& engine);
// Removes the open box's window with the pointer hidden; boxOpen is the caller's to change.
void CloseMenuBox(MenuEngine& engine);
// The row of an item as drawn in the box: the prepared text, a bullet in front when marked.
std::string ItemRowText(const MenuEngine& engine, int item);
// Redraws an item's row in the attribute; rows that cannot be chosen and separators stay as they
// are.
void DrawItemRow(MenuEngine& engine, int item, std::uint8_t attribute);
// Colours the hot-key characters of the items that can be chosen, the current one on the highlight.
void ShowBoxHotKeys(MenuEngine& engine);
// Takes the highlight off the current item, leaving none.
void ClearItemHighlight(MenuEngine& engine);

}  // namespace menu
