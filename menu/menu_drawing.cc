// What the menu engine draws: the highlighted title, hot-key letters, the box and its rows.
#include "menu/menu_drawing.h"

#include "menu/direct_screen.h"
#include "menu/window_stack.h"

namespace menu {
namespace {

// Column 78, not 80, is the rightmost frame position of a box.
constexpr int kRightmostFrameColumn = 78;
constexpr char kMarkBullet = 7;
constexpr char kSeparatorLeft = static_cast<char>(195);
constexpr char kSeparatorRight = static_cast<char>(180);

// Rewrites a title's span of the bar text: the title with the blank before it and after it.
void WriteTitle(MenuEngine& engine, int m, std::int16_t attribute) {
  // Menu 0 stands for no title, and the check keeps it from indexing the title arrays.
  if (m < 1 || m > engine.menuCount) return;
  const std::string_view bar = engine.settings.barText;
  // Index into the bar text of the blank before the title: with barColumn 1 and titleColumn 3 it
  // is 1, the character shown in column 2. A title without room for that blank gives -1, which as
  // size_t is huge and is caught by the next check.
  const std::size_t start = static_cast<std::size_t>(engine.titleColumn[m] - engine.settings.barColumn - 1);
  if (start >= bar.size()) return;
  WriteAt(engine.console.screen(), bar.substr(start, static_cast<std::size_t>(engine.titleWidth[m])),
          engine.settings.barRow, engine.titleColumn[m] - 1, Attribute(attribute));
}

}  // namespace

void HighlightTitle(MenuEngine& engine) {
  HidePointer(engine);
  // Stepping left from title 1 gives 0 and wraps to the last; stepping past the last wraps to 1.
  // With no titles at all currentMenu ends as 0, and WriteTitle draws nothing.
  if (engine.currentMenu < 1) engine.currentMenu = engine.menuCount;
  if (engine.currentMenu > engine.menuCount) engine.currentMenu = 1;
  // The plain title is written before the highlighted one, so when both are the same title, or
  // share the blank between them, the highlight wins.
  if (engine.previousMenu != 0) WriteTitle(engine, engine.previousMenu, engine.settings.normalAttribute);
  WriteTitle(engine, engine.currentMenu, engine.settings.highlightAttribute);
  ShowPointer(engine);
}

void ShowBarHotKeys(MenuEngine& engine, BarHotKeys form) {
  HidePointer(engine);
  const MenuSettings& settings = engine.settings;
  for (int m = 1; m <= engine.menuCount; ++m) {
    const std::int16_t base =
        m == engine.currentMenu ? settings.highlightAttribute : settings.normalAttribute;
    const std::uint8_t attribute =
        form == BarHotKeys::kColoured ? HotKeyAttribute(engine, base) : Attribute(base);
    // Hot-key positions count from 1, so position 1 is the cell at titleColumn itself. Only
    // attributes change here, so the title must already be on the screen.
    SetCellAttribute(engine.console.screen(), settings.barRow,
                     engine.titleColumn[m] + engine.table.titleHotKey[m] - 1, attribute);
  }
  ShowPointer(engine);
}

// currentMenu indexes the title and width tables directly, so HighlightTitle, which wraps it into
// range, has to run first.
void OpenMenuBox(MenuEngine& engine) {
  HidePointer(engine);
  CloseWindow(engine.console, engine.saveStack);
  const MenuSettings& settings = engine.settings;
  const int m = engine.currentMenu;
  const std::int16_t count = ItemCount(engine);
  const std::int16_t width = engine.table.boxWidth[m];
  engine.boxTop = static_cast<std::int16_t>(settings.barRow + 1);
  engine.boxLeft = static_cast<std::int16_t>(engine.titleColumn[m] - 1);
  engine.boxBottom = static_cast<std::int16_t>(engine.boxTop + count + 1);
  engine.boxRight = static_cast<std::int16_t>(engine.boxLeft + width + 1);
  // A box too far right is shifted left with its width kept: a title in column 70 and a width of
  // 20 give columns 69 to 90, which become 57 to 78.
  if (engine.boxRight > kRightmostFrameColumn) {
    engine.boxLeft = static_cast<std::int16_t>(engine.boxLeft - (engine.boxRight - kRightmostFrameColumn));
    engine.boxRight = kRightmostFrameColumn;
  }
  // A menu without items gets no window, though its box coordinates are still set.
  if (count > 0) {
    OpenWindow(engine.console, engine.saveStack, engine.boxTop, engine.boxLeft, engine.boxBottom,
               engine.boxRight, Attribute(settings.normalAttribute), settings.windowStyle);
  }
  platform::TextScreen& screen = engine.console.screen();
  for (int i = 1; i <= count; ++i) {
    if (IsSeparator(engine, i)) {
      // The line runs from frame to frame so that its ends join the box's sides.
      const std::string line =
          kSeparatorLeft + std::string(static_cast<std::size_t>(width), static_cast<char>(kFrameHorizontal)) +
          kSeparatorRight;
      WriteAt(screen, line, engine.boxTop + i, engine.boxLeft, Attribute(settings.normalAttribute));
    } else {
      const std::int16_t attribute =
          ItemEnabled(engine, i) != 0 ? settings.normalAttribute : settings.inactiveAttribute;
      // Item i lies i rows below the top frame line, and its text starts one column inside the
      // left frame.
      WriteAt(screen, ItemRowText(engine, i), engine.boxTop + i, engine.boxLeft + 1, Attribute(attribute));
    }
  }
  // MoveHighlight redraws previousItem in the normal attribute before it highlights the current
  // row, so 1 costs only a plain redraw of the first row.
  engine.previousItem = 1;
  ShowPointer(engine);
}

void CloseMenuBox(MenuEngine& engine) {
  HidePointer(engine);
  CloseWindow(engine.console, engine.saveStack);
  ShowPointer(engine);
}

std::string ItemRowText(const MenuEngine& engine, int item) {
  const std::string& prepared = engine.table.itemText[engine.currentMenu][item];
  // The sign of a mark tells on from off: positive marks show the bullet, while 0 and negative
  // ones, such as -2 for a radio item that is off, do not.
  if (engine.table.itemMark[engine.currentMenu][item] <= 0) return prepared;
  const std::size_t first = prepared.find_first_not_of(' ');
  // The bullet takes the place of the leading blank, so " Exit " keeps its six columns and its
  // hot-key position still names the same letter.
  return kMarkBullet + (first == std::string::npos ? std::string() : prepared.substr(first));
}

// The whole row is rewritten, hot-key cell included, so ShowBoxHotKeys has to follow wherever the
// letter should keep its colour.
void DrawItemRow(MenuEngine& engine, int item, std::uint8_t attribute) {
  // Item 0, meaning none, is refused here, so callers can pass currentItem or previousItem
  // unchecked.
  if (item < 1 || item > ItemCount(engine) || IsSeparator(engine, item) || ItemEnabled(engine, item) != 1)
    return;
  WriteAt(engine.console.screen(), ItemRowText(engine, item), engine.boxTop + item, engine.boxLeft + 1,
          attribute);
}

void ShowBoxHotKeys(MenuEngine& engine) {
  HidePointer(engine);
  const MenuSettings& settings = engine.settings;
  const int m = engine.currentMenu;
  for (int i = 1; i <= ItemCount(engine); ++i) {
    // A hot-key position of 0 means the item has no letter to colour.
    if (ItemEnabled(engine, i) != 1 || engine.table.itemHotKey[m][i] == 0) continue;
    const std::int16_t base = i == engine.currentItem && engine.currentItem > 0 ? settings.highlightAttribute
                                                                                : settings.normalAttribute;
    // The text starts at boxLeft + 1 with its blank, so position 1 falls on the first letter: with
    // boxLeft 10, the blank is in column 11 and the letter in column 12.
    SetCellAttribute(engine.console.screen(), engine.boxTop + i,
                     engine.boxLeft + 1 + engine.table.itemHotKey[m][i], HotKeyAttribute(engine, base));
  }
  ShowPointer(engine);
}

void ClearItemHighlight(MenuEngine& engine) {
  HidePointer(engine);
  // The row is redrawn while currentItem still names it. The item is set to 0 before
  // ShowBoxHotKeys runs, so that its letter gets the normal background and not the highlight.
  DrawItemRow(engine, engine.currentItem, Attribute(engine.settings.normalAttribute));
  engine.previousItem = 1;
  engine.currentItem = 0;
  ShowBoxHotKeys(engine);
  ShowPointer(engine);
}

}  // namespace menu
