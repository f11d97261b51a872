// Pull-down menu engine: walks the bar and the boxes and returns the user's choice.
#include "menu/pull_down.h"

#include <array>
#include <optional>

#include "menu/direct_screen.h"
#include "menu/engine_state.h"
#include "menu/item_texts.h"
#include "menu/menu_drawing.h"
#include "menu/menu_engine.h"
#include "menu/menu_mouse.h"
#include "platform/pc_keys.h"

namespace menu {
namespace {

using platform::Scan;

constexpr std::uint8_t kAltHeld = 8;

char UpperCase(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// A title starts after a blank; its span runs to the first blank after it, with one blank added
// in front. The table has no menus past the tenth, so later titles are not taken.
void FindTitles(MenuEngine& engine) {
  const std::string& bar = engine.settings.barText;
  for (std::size_t i = 1; i < bar.size() && engine.menuCount < kLastMenu; ++i) {
    if (bar[i - 1] != ' ' || bar[i] == ' ') continue;
    const int m = ++engine.menuCount;
    const std::size_t blank = bar.find(' ', i);
    const std::size_t counted = (blank == std::string::npos ? bar.size() : blank + 1) - i;
    engine.titleWidth[m] = static_cast<std::int16_t>(counted + 1);
    engine.titleColumn[m] = static_cast<std::int16_t>(static_cast<int>(i) + engine.settings.barColumn);
  }
}

// Separators are drawn in the normal attribute and never carry a hot key or a mark.
void PrepareItemTexts(MenuEngine& engine) {
  MenuTable& table = engine.table;
  for (int m = 1; m <= engine.menuCount; ++m) {
    for (int i = 1; i <= table.itemCount[m]; ++i) {
      if (IsSeparatorText(table.itemText[m][i])) {
        table.itemHotKey[m][i] = 0;
        table.itemMark[m][i] = 0;
        table.itemEnabled[m][i] = 1;
      }
      table.itemText[m][i] = PreparedText(table.itemText[m][i], table.boxWidth[m]);
    }
  }
}

void Enter(MenuEngine& engine) {
  ReadPointer(engine);
  engine.heldAtEntry = engine.buttonsDown;
  // Presses and releases that belong to an earlier screen do not act in this call.
  CallMouse(engine, kPressInformation, 0);
  CallMouse(engine, kReleaseInformation, 0);
  CallMouse(engine, kReleaseInformation, 1);
  HidePointer(engine);
  engine.adapter = DetectAdapter(engine.console.devices().terminal);
  engine.blinkRequested = engine.choice.item < 0;
  WriteAt(engine.console.screen(), engine.settings.barText, engine.settings.barRow, engine.settings.barColumn,
          Attribute(engine.settings.normalAttribute));
  FindTitles(engine);
  PrepareItemTexts(engine);
  if (engine.choice.menu < 1) engine.choice.menu = 1;
  // A menu past the last title is title 1, as HighlightTitle would show it; taking it so at once
  // keeps a button held at entry (no title drawn yet) from leaving the table's range.
  engine.currentMenu = engine.choice.menu > engine.menuCount ? std::int16_t{1} : engine.choice.menu;
  if (engine.heldAtEntry == 0) {
    HighlightTitle(engine);
    ShowBarHotKeys(engine, BarHotKeys::kColoured);
  }
  ShowPointer(engine);
}

// Polls keyboard and mouse until something calls for a turn, waiting for input between polls.
// A button held still gets one turn more, which leaves the press step's bookkeeping (such as
// previousItem) as endless polling would; a further turn would change nothing, so it waits.
void PollInput(MenuEngine& engine) {
  console::Console& console = engine.console;
  for (;;) {
    std::array<std::uint8_t, 2>& flags = console.ShiftFlags();
    flags[0] = static_cast<std::uint8_t>(flags[0] & ~kAltHeld);
    flags[1] = 0;
    engine.lastKey = console.ReadKey();
    engine.releaseCount = CallMouse(engine, kReleaseInformation, 0);
    bool act = true;
    if (engine.heldAtEntry != 0) {
      engine.buttonsDown = engine.heldAtEntry;
      engine.lastTurnRepeated = false;
    } else {
      ReadPointer(engine);
      const bool unchanged = engine.buttonsDown == engine.lastTurnButtons &&
                             engine.pointerRow == engine.lastTurnRow &&
                             engine.pointerColumn == engine.lastTurnColumn;
      if (!engine.lastKey.empty() || engine.releaseCount != 0) {
        engine.lastTurnRepeated = false;
      } else if (engine.buttonsDown != 0 && !(unchanged && engine.lastTurnRepeated)) {
        engine.lastTurnRepeated = unchanged;
      } else {
        act = false;
      }
    }
    if (act) {
      engine.lastTurnButtons = engine.buttonsDown;
      engine.lastTurnRow = engine.pointerRow;
      engine.lastTurnColumn = engine.pointerColumn;
      return;
    }
    console.WaitInput(std::nullopt);
  }
}

void OpenBoxByKey(MenuEngine& engine) {
  OpenMenuBox(engine);
  engine.boxOpen = true;
  engine.currentItem = 1;
  ShowBarHotKeys(engine, BarHotKeys::kPlain);
  engine.lastKey = ScanKey(Scan::kDown);
  engine.keyKind = kExtendedKey;
  MoveHighlight(engine);
}

void HandleExtendedKey(MenuEngine& engine) {
  const auto scan = static_cast<Scan>(engine.lastKey[0]);
  if (scan == Scan::kRight || scan == Scan::kLeft) {
    engine.previousMenu = engine.currentMenu;
    engine.currentMenu = static_cast<std::int16_t>(engine.currentMenu + (scan == Scan::kRight ? 1 : -1));
    HighlightTitle(engine);
    if (!engine.boxOpen) {
      ShowBarHotKeys(engine, BarHotKeys::kColoured);
      return;
    }
    engine.currentItem = 1;
    engine.lastKey = ScanKey(Scan::kDown);
    if (ItemCount(engine) > 0) {
      OpenMenuBox(engine);
      MoveHighlight(engine);
    } else {
      CloseMenuBox(engine);
    }
  } else if (scan == Scan::kDown && !engine.boxOpen) {
    OpenBoxByKey(engine);
  } else if (engine.boxOpen &&
             (scan == Scan::kUp || scan == Scan::kDown || scan == Scan::kHome || scan == Scan::kEnd)) {
    if (ItemCount(engine) == 0) return;
    engine.previousItem = engine.currentItem;
    if (scan == Scan::kDown) ++engine.currentItem;
    if (scan == Scan::kUp) --engine.currentItem;
    if (scan == Scan::kHome) engine.currentItem = 1;
    if (scan == Scan::kEnd) engine.currentItem = ItemCount(engine);
    MoveHighlight(engine);
  } else {
    SignalRefusal(engine);
  }
}

// In bar state an ordinary key is a title's hot key: the first title whose letter it is opens.
void HandleTitleHotKey(MenuEngine& engine, char key) {
  const std::string& bar = engine.settings.barText;
  for (int m = 1; m <= engine.menuCount; ++m) {
    const int at = engine.titleColumn[m] - engine.settings.barColumn + engine.table.titleHotKey[m] - 1;
    if (at < 0 || at >= static_cast<int>(bar.size()) || UpperCase(bar[at]) != UpperCase(key)) continue;
    engine.previousMenu = engine.currentMenu;
    engine.currentMenu = static_cast<std::int16_t>(m);
    engine.currentItem = 1;
    engine.lastKey = ScanKey(Scan::kDown);
    engine.keyKind = kExtendedKey;
    const bool hasItems = ItemCount(engine) > 0;
    if (hasItems) OpenMenuBox(engine);
    engine.boxOpen = true;
    ShowBarHotKeys(engine, BarHotKeys::kPlain);
    HighlightTitle(engine);
    if (hasItems) {
      MoveHighlight(engine);
    } else {
      FinishMenu(engine);
    }
    return;
  }
  SignalRefusal(engine);
}

// In box state an ordinary key is an item's hot key: the first item it names that can be chosen
// is the choice. Another title's letter does not switch boxes.
void HandleItemHotKey(MenuEngine& engine, char key) {
  const int m = engine.currentMenu;
  for (int i = 1; i <= ItemCount(engine); ++i) {
    const std::string& text = engine.table.itemText[m][i];
    const std::size_t at = static_cast<std::size_t>(engine.table.itemHotKey[m][i]);
    if (at == 0 || at >= text.size() || UpperCase(text[at]) != UpperCase(key) || ItemEnabled(engine, i) != 1)
      continue;
    engine.previousItem = engine.currentItem;
    engine.currentItem = static_cast<std::int16_t>(i);
    MoveHighlight(engine);
    FinishMenu(engine);
    return;
  }
  SignalRefusal(engine);
}

void HandleKey(MenuEngine& engine) {
  const bool hasItems = ItemCount(engine) > 0;
  if (engine.lastKey == kEnterKey) {
    if (engine.boxOpen && hasItems && ItemEnabled(engine, engine.currentItem) == 0) {
      SignalRefusal(engine);
    } else if (engine.boxOpen || !hasItems) {
      FinishMenu(engine);
    } else {
      OpenBoxByKey(engine);
    }
    return;
  }
  if (engine.lastKey.size() == 2) {
    engine.lastKey.erase(0, 1);
    engine.keyKind = kExtendedKey;
    HandleExtendedKey(engine);
    return;
  }
  engine.keyKind = kOrdinaryKey;
  if (engine.lastKey == kEscKey) {
    if (engine.boxOpen) {
      engine.boxOpen = false;
      CloseMenuBox(engine);
      HighlightTitle(engine);
      SignalRefusal(engine);
    }
    FinishMenu(engine);
  } else if (!engine.lastKey.empty()) {
    if (engine.boxOpen) {
      HandleItemHotKey(engine, engine.lastKey[0]);
    } else {
      HandleTitleHotKey(engine, engine.lastKey[0]);
    }
  }
}

// One turn of the input loop: the mouse steps come first and may end the call.
void Turn(MenuEngine& engine) {
  engine.keyKind = kKeyUnread;
  PollInput(engine);
  engine.heldAtEntry = 0;
  HandleMousePress(engine);
  if (engine.callEnded) return;
  HandleMouseRelease(engine);
  if (engine.callEnded) return;
  HandleKey(engine);
}

}  // namespace

void PullDown(console::Console& console, const MenuSettings& settings, MenuTable& table, MenuChoice& choice) {
  MenuEngine engine{console, settings, table, choice};
  Enter(engine);
  while (!engine.callEnded) Turn(engine);
}

}  // namespace menu
