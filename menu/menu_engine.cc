// The engine steps that the pull-down's keyboard and mouse handling share: the highlight, the
// refusal signal and the return step.
#include "menu/menu_engine.h"

#include <chrono>
#include <optional>

#include "menu/item_texts.h"
#include "menu/menu_drawing.h"
#include "menu/mouse_call.h"

namespace menu {
namespace {

constexpr double kTicksPerSecond = 18.2;
// A mark of 2 is a radio item that is on; -2 one that is off.
constexpr std::int16_t kRadioOn = 2;

// The text cell of a pixel position: 8 pixels per cell, halves to the even number (in whole
// numbers: the program needs no floating-point library).
std::int16_t CellOf(std::int16_t pixels) {
  const int eighths = pixels + 8;
  int cell = eighths / 8;
  int rest = eighths % 8;
  if (rest < 0) {
    rest += 8;
    --cell;
  }
  if (rest > 4 || (rest == 4 && cell % 2 != 0)) ++cell;
  return static_cast<std::int16_t>(cell);
}

// Waits at most `ticks` clock ticks (0: no limit) for a keystroke or a click, and swallows it.
// It asks the driver directly, whatever the mouse setting says.
void WaitKeyClickOrTicks(MenuEngine& engine, int ticks) {
  console::Console& console = engine.console;
  console.FlushTypeAhead();
  platform::MouseRegisters regs{kReleaseInformation, 0, 0, 0};
  MouseDriver(console, regs);
  const platform::Duration end =
      console.devices().clock.Elapsed() +
      std::chrono::duration_cast<platform::Duration>(std::chrono::duration<double>(ticks / kTicksPerSecond));
  for (;;) {
    if (!console.ReadKey().empty()) break;
    regs = {kButtonState, 0, 0, 0};
    MouseDriver(console, regs);
    if (regs.bx != 0) {
      while (regs.bx != 0) {
        console.WaitInput(std::nullopt);
        regs = {kButtonState, 0, 0, 0};
        MouseDriver(console, regs);
      }
      break;
    }
    // A click too quick for any poll to see the button down still counts.
    regs = {kReleaseInformation, 0, 0, 0};
    MouseDriver(console, regs);
    if (regs.bx != 0) break;
    if (ticks == 0) {
      console.WaitInput(std::nullopt);
      continue;
    }
    const platform::Duration remaining = end - console.devices().clock.Elapsed();
    if (remaining <= platform::Duration::zero()) break;
    console.WaitInput(remaining);
  }
  console.FlushTypeAhead();
}

void BlinkItem(MenuEngine& engine, int item) {
  const std::uint8_t highlight = Attribute(engine.settings.highlightAttribute);
  const std::uint8_t normal = Attribute(engine.settings.normalAttribute);
  for (int time = 0; time < 3; ++time) {
    DrawItemRow(engine, item, highlight);
    WaitKeyClickOrTicks(engine, 1);
    DrawItemRow(engine, item, normal);
    WaitKeyClickOrTicks(engine, 1);
  }
  DrawItemRow(engine, item, highlight);
}

// Choosing toggles a check mark (v becomes -v), keeps a radio item that is on, and turns a radio
// item on after turning off every other marked item of its menu.
void UpdateMarks(MenuEngine& engine, int item) {
  auto& marks = engine.table.itemMark[engine.currentMenu];
  if (marks[item] == -kRadioOn) {
    for (int i = 1; i <= ItemCount(engine); ++i) {
      if (i != item && marks[i] > 0) marks[i] = static_cast<std::int16_t>(-marks[i]);
    }
    marks[item] = kRadioOn;
  } else if (marks[item] != kRadioOn) {
    marks[item] = static_cast<std::int16_t>(-marks[item]);
  }
}

// The direction a key moves the highlight over rows that cannot be chosen; 0 for other keys.
int SkipDirection(const std::string& lastKey) {
  using platform::Scan;
  if (lastKey == ScanKey(Scan::kDown) || lastKey == ScanKey(Scan::kHome)) return 1;
  if (lastKey == ScanKey(Scan::kUp) || lastKey == ScanKey(Scan::kEnd)) return -1;
  return 0;
}

}  // namespace

void ReadPointer(MenuEngine& engine) {
  const platform::MouseRegisters regs = MouseCall(engine.console, engine.settings.mouseEnabled, kButtonState,
                                                  0, engine.pointerX, engine.pointerY);
  engine.buttonsDown = regs.bx;
  engine.pointerX = regs.cx;
  engine.pointerY = regs.dx;
  engine.pointerColumn = CellOf(regs.cx);
  engine.pointerRow = CellOf(regs.dx);
}

void WaitUntilNoButtonDown(MenuEngine& engine) {
  for (;;) {
    ReadPointer(engine);
    if (engine.buttonsDown == 0) return;
    engine.console.WaitInput(std::nullopt);
  }
}

void SignalRefusal(MenuEngine& engine) {
  if (engine.settings.sound == 0) return;
  engine.console.Tone(700, 0.2);
  engine.console.Tone(880, 0.3);
}

void MoveHighlight(MenuEngine& engine) {
  HidePointer(engine);
  const std::int16_t count = ItemCount(engine);
  if (engine.currentItem > count) engine.currentItem = 1;
  if (engine.currentItem < 1) engine.currentItem = count;
  if (engine.keyKind != kKeyUnread) {
    // Stepping over what cannot be chosen gives up after passing either end of the menu twice.
    const int step = SkipDirection(engine.lastKey);
    int downwardWraps = 0;
    int upwardWraps = 0;
    while (step != 0 && downwardWraps < 2 && upwardWraps < 2 &&
           (ItemEnabled(engine, engine.currentItem) == 0 || IsSeparator(engine, engine.currentItem))) {
      engine.currentItem = static_cast<std::int16_t>(engine.currentItem + step);
      if (engine.currentItem > count) {
        engine.currentItem = 1;
        ++downwardWraps;
      } else if (engine.currentItem < 1) {
        engine.currentItem = count;
        ++upwardWraps;
      }
    }
  }
  if (engine.previousItem != 0)
    DrawItemRow(engine, engine.previousItem, Attribute(engine.settings.normalAttribute));
  DrawItemRow(engine, engine.currentItem, Attribute(engine.settings.highlightAttribute));
  ShowBoxHotKeys(engine);
  ShowPointer(engine);
}

void FinishMenu(MenuEngine& engine) {
  engine.openedByPress = false;
  HidePointer(engine);
  MenuChoice& choice = engine.choice;
  choice.menu = engine.currentMenu;
  choice.item = engine.currentItem;
  if (engine.currentItem > ItemCount(engine) || engine.lastKey == kEscKey ||
      IsSeparator(engine, engine.currentItem) || ItemEnabled(engine, engine.currentItem) == 0) {
    choice.item = 0;
  }
  if (engine.blinkRequested && choice.item > 0) BlinkItem(engine, choice.item);
  if (choice.item > 0) UpdateMarks(engine, choice.item);
  if (engine.settings.closeBoxOnReturn == 1) CloseWindow(engine.console, engine.saveStack);
  engine.saveStack.Clear();
  ShowPointer(engine);
  CallMouse(engine, kReleaseInformation, 0);
  CallMouse(engine, kReleaseInformation, 1);
  for (int m = 1; m <= engine.menuCount; ++m) {
    for (int i = 1; i <= engine.table.itemCount[m]; ++i) {
      engine.table.itemText[m][i] = TrimmedText(engine.table.itemText[m][i]);
    }
  }
  WaitUntilNoButtonDown(engine);
  engine.callEnded = true;
}

}  // namespace menu
