// The state of one pull-down call and the engine steps that its keyboard and mouse handling share.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "console/console.h"
#include "menu/direct_screen.h"
#include "menu/menu_table.h"
#include "menu/pull_down.h"
#include "menu/window_stack.h"

namespace menu {

// Keystrokes as the engine compares them: Enter and Esc as typed, extended keys by scan code.
inline constexpr std::string_view kEnterKey = "\r";
inline constexpr std::string_view kEscKey = "\x1B";
inline constexpr char kUpScan = 72;
inline constexpr char kDownScan = 80;
inline constexpr char kLeftScan = 75;
inline constexpr char kRightScan = 77;
inline constexpr char kHomeScan = 71;
inline constexpr char kEndScan = 79;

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
  std::string lastKey{};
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
// Function 3: buttonsDown and the text cell under the pointer.
void ReadPointer(MenuEngine& engine);
// Polls the buttons, waiting for input between polls, until none is down.
void WaitUntilNoButtonDown(MenuEngine& engine);

// Two short tones, when the sound setting asks for them.
void SignalRefusal(MenuEngine& engine);
// Puts the highlight on currentItem (skipping rows that cannot be chosen when a key moved it).
void MoveHighlight(MenuEngine& engine);
// The return step: hands back the choice, blinks and marks it, closes the box, ends the call.
void FinishMenu(MenuEngine& engine);

}  // namespace menu
