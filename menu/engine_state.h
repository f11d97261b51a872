// The state of one pull-down call, and the small queries and pointer calls every engine step makes
// on it.
#pragma once

#include <cstdint>
#include <string>

#include "console/console.h"
#include "menu/direct_screen.h"
#include "menu/menu_choice.h"
#include "menu/menu_settings.h"
#include "menu/menu_table.h"
#include "menu/window_stack.h"
#include "platform/pc_keys.h"

namespace menu {

// Enter and Esc as lastKey holds them, and what the mouse steps put there to cancel.
using platform::kEnterKey;
using platform::kEscKey;

// lastKey for an extended key: the engine keeps its scan code alone.
inline std::string ScanKey(platform::Scan scan) { return std::string(1, platform::ScanChar(scan)); }

// Mouse driver functions the engine calls.
inline constexpr std::int16_t kShowPointer = 1;
inline constexpr std::int16_t kHidePointer = 2;
inline constexpr std::int16_t kButtonState = 3;
inline constexpr std::int16_t kPressInformation = 5;
inline constexpr std::int16_t kReleaseInformation = 6;

// How the key of a turn was read: not yet (the mouse steps always see this), ordinary, extended.
enum KeyKind { kKeyUnread = 0, kOrdinaryKey = 1, kExtendedKey = 2 };

// Everything one PullDown call keeps; nothing of it outlives the call.
struct MenuEngine {
  console::Console& console;
  const MenuSettings& settings;
  MenuTable& table;
  MenuChoice& choice;

  Adapter adapter = Adapter::kColour;
  PerMenu<std::int16_t> titleColumn{};
  PerMenu<std::int16_t> titleWidth{};
  std::int16_t menuCount = 0;
  std::int16_t currentMenu = 0;
  std::int16_t currentItem = 0;  // 0: no item highlighted
  std::int16_t previousMenu = 0;
  std::int16_t previousItem = 0;
  bool boxOpen = false;
  std::int16_t boxTop = 0;
  std::int16_t boxLeft = 0;
  std::int16_t boxBottom = 0;
  std::int16_t boxRight = 0;
  std::string lastKey{};  // see ScanKey
  int keyKind = kKeyUnread;
  bool blinkRequested = false;
  SaveStack saveStack{};
  bool callEnded = false;  // FinishMenu has run; every step returns at once

  // The mouse as the last poll found it.
  std::int16_t buttonsDown = 0;
  std::int16_t releaseCount = 0;
  std::int16_t pointerRow = 1;
  std::int16_t pointerColumn = 1;
  std::int16_t pointerX = 0;  // the driver's pixel position, handed back to it on the next poll
  std::int16_t pointerY = 0;
  std::int16_t heldAtEntry = 0;
  bool openedByPress = false;

  // What the previous turn saw of the buttons, so that a button held still is not acted on again
  // and again.
  std::int16_t lastTurnButtons = 0;
  std::int16_t lastTurnRow = 0;
  std::int16_t lastTurnColumn = 0;
  bool lastTurnRepeated = false;
};

// A setting as the attribute byte it holds.
std::uint8_t Attribute(std::int16_t value);
// A hot-key letter on the base attribute: its background, the hot-key colour as foreground.
std::uint8_t HotKeyAttribute(const MenuEngine& engine, std::int16_t base);

std::int16_t ItemCount(const MenuEngine& engine);
// An item of the current menu drawn as a line across the box; it can never be chosen.
bool IsSeparator(const MenuEngine& engine, int item);
// itemEnabled of an item of the current menu; item 0 (none) cannot be chosen.
int ItemEnabled(const MenuEngine& engine, int item);

// The driver call through MouseCall, with the engine's mouse setting; BX of the answer.
std::int16_t CallMouse(MenuEngine& engine, std::int16_t function, std::int16_t bx = 0);
void HidePointer(MenuEngine& engine);
void ShowPointer(MenuEngine& engine);

}  // namespace menu
