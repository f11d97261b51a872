// The menu table: the bar text and the per-menu and per-item arrays the pull-down engine shows.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace menu {

// The highest menu and item numbers the table holds (menus and items count from 1).
inline constexpr int kLastMenu = 10;
inline constexpr int kLastItem = 17;
inline constexpr int kLastHotKeyItem = 20;

// The menu bar: every run of non-blanks after a blank is one title, seven in all.
inline constexpr std::string_view kMenuBarText =
    "  HELP    ADDRESS    SEARCH    PRINT    MODEM-SETUP        INFO..     QUIT      ";
static_assert(kMenuBarText.size() == 80);

template <typename T>
using PerMenu = std::array<T, kLastMenu + 1>;
template <typename T, int kLast>
using PerItem = PerMenu<std::array<T, kLast + 1>>;

// Indexed [menu][item]. An item text starting with "~" is a separator line; itemHotKey is the
// position of the hot-key character in the text (0 none); itemEnabled 0 marks a display-only row.
struct MenuTable {
  PerMenu<std::int16_t> titleHotKey{};
  PerMenu<std::int16_t> itemCount{};
  PerMenu<std::int16_t> boxWidth{};
  // Strings start empty without an initialiser, and clang 14 crashes on "{}" here.
  PerItem<std::string, kLastItem> itemText;
  PerItem<std::int16_t, kLastHotKeyItem> itemHotKey{};
  PerItem<std::int16_t, kLastItem> itemEnabled{};
  PerItem<std::int16_t, kLastItem> itemMark{};
};

// Reads menus 1 to 9 afresh from the menu definitions, undoing what earlier menu turns changed.
// titleHotKey is left as it is.
void LoadMenuTable(MenuTable& table);

}  // namespace menu
