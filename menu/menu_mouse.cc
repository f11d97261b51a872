// The mouse in the menu engine: a press on a title opens its box, a release on an item chooses it.
#include "menu/menu_mouse.h"

#include "menu/menu_drawing.h"

namespace menu {
namespace {

constexpr std::int16_t kLeftButton = 1;
constexpr std::int16_t kRightButton = 2;

bool OnBar(const MenuEngine& engine) { return engine.pointerRow == engine.settings.barRow; }

// A title's hit area is its highlighted span; neighbours one blank apart share that column.
bool OnTitle(const MenuEngine& engine, int m) {
  return OnBar(engine) && engine.pointerColumn >= engine.titleColumn[m] - 1 &&
         engine.pointerColumn <= engine.titleColumn[m] + engine.titleWidth[m] - 2;
}

// The rows of the open box's items, frame columns included; not its top and bottom lines.
bool OnItemRow(const MenuEngine& engine) {
  const int barRow = engine.settings.barRow;
  return engine.boxOpen && engine.pointerRow >= barRow + 2 &&
         engine.pointerRow <= barRow + ItemCount(engine) + 1 && engine.pointerColumn >= engine.boxLeft &&
         engine.pointerColumn <= engine.boxRight;
}

void PressOnTitle(MenuEngine& engine, int m) {
  engine.previousMenu = engine.currentMenu;
  engine.currentMenu = static_cast<std::int16_t>(m);
  if (!engine.boxOpen) {
    engine.openedByPress = true;
    engine.boxOpen = true;
    HighlightTitle(engine);
    ShowBarHotKeys(engine, BarHotKeys::kPlain);
    OpenMenuBox(engine);
    ShowBoxHotKeys(engine);
  } else if (m != engine.previousMenu) {
    // The new box starts without a current item, as one opened from the bar does, so that no
    // hot key shows as highlighted and Enter cannot choose a row that is not highlighted.
    engine.openedByPress = true;
    engine.currentItem = 0;
    HighlightTitle(engine);
    OpenMenuBox(engine);
    ShowBoxHotKeys(engine);
  } else {
    if (engine.currentItem != 0 && ItemCount(engine) > 0) ClearItemHighlight(engine);
    engine.currentItem = 0;
  }
}

void PressWithLeftButton(MenuEngine& engine) {
  if (OnBar(engine)) {
    for (int m = 1; m <= engine.menuCount; ++m) {
      if (OnTitle(engine, m)) PressOnTitle(engine, m);
    }
  } else if (OnItemRow(engine)) {
    engine.previousItem = engine.currentItem;
    engine.currentItem = static_cast<std::int16_t>(engine.pointerRow - engine.settings.barRow - 1);
    if (engine.currentItem != engine.previousItem) MoveHighlight(engine);
  } else if (engine.pointerRow != engine.settings.barRow + 1 && engine.boxOpen && engine.releaseCount != 0) {
    // A press outside the box that follows a release already counted cancels at once.
    SignalRefusal(engine);
    engine.lastKey = kEscKey;
    FinishMenu(engine);
  }
}

void CloseBox(MenuEngine& engine) {
  CloseMenuBox(engine);
  engine.boxOpen = false;
}

void CloseAndCancel(MenuEngine& engine) {
  engine.openedByPress = false;
  CloseBox(engine);
  SignalRefusal(engine);
  engine.lastKey = kEscKey;
  FinishMenu(engine);
}

// The item the press last made current is the choice; one that cannot be chosen ends with item 0.
void Choose(MenuEngine& engine) {
  if (ItemEnabled(engine, engine.currentItem) == 1) ShowPointer(engine);
  FinishMenu(engine);
}

}  // namespace

void HandleMousePress(MenuEngine& engine) {
  if (engine.buttonsDown == kLeftButton) {
    PressWithLeftButton(engine);
  } else if (engine.buttonsDown == kRightButton) {
    engine.lastKey = kEscKey;
    SignalRefusal(engine);
    FinishMenu(engine);
  }
}

void HandleMouseRelease(MenuEngine& engine) {
  const std::int16_t count = CallMouse(engine, kReleaseInformation, 0);
  if (engine.releaseCount == 0) engine.releaseCount = count;
  if (engine.releaseCount == 0) return;
  const bool endsOpeningPress = engine.openedByPress;
  engine.openedByPress = false;
  if (OnBar(engine) && engine.boxOpen) {
    if (endsOpeningPress) {
      engine.currentItem = 1;
      ShowBarHotKeys(engine, BarHotKeys::kPlain);
      if (ItemCount(engine) == 0) {
        FinishMenu(engine);
      } else {
        MoveHighlight(engine);
      }
    } else {
      CloseBox(engine);
      engine.lastKey = kEscKey;
      FinishMenu(engine);
    }
  } else if (OnItemRow(engine)) {
    Choose(engine);
  } else if (engine.boxOpen) {
    CloseAndCancel(engine);
  }
  if (engine.callEnded) return;
  WaitUntilNoButtonDown(engine);
}

}  // namespace menu
