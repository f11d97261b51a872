// The pull-down engine by mouse: every gesture of the menus, and the mouse switched off.
#include "menu/menu_mouse.h"

#include <gtest/gtest.h>

#include <string>

#include "menu/menu_test_rig.h"

namespace menu {
namespace {

using platform::testing::Key;
using platform::testing::KeyText;
using testing::MenuRig;

// Button numbers as the scripted mouse takes them. The driver's answer shows a held button as a
// bit mask instead, so the left button, number 0, reads there as 1.
constexpr int kLeft = 0;
constexpr int kRight = 1;

// A screen position counted from 1. With the bar at row 5, column 1, a title at offset n of the
// bar text starts at column n + 1, and its span begins one blank earlier: ADDRESS at offset 10
// covers columns 10 to 18.
struct Cell {
  int row, column;
};

// The ADDRESS box shows how rows map to items: its top frame is row 6, items 1 and 2 are rows 7
// and 8, and its bottom frame is row 9. The frame columns 10 and 32 count as part of an item row.
// A release on a row that cannot be chosen still ends the call silently with item 0, while one off
// the item rows also sounds the refusal.
TEST(MenuMouse, PressOnATitleDragAndReleaseEndsAsTheReleaseSpotSays) {
  struct Case {
    const char* name;
    Cell title, release;
    int menu, item, refusals;
  } cases[] = {
      {"onto All Records", {5, 33}, {12, 40}, 4, 6, 0},
      {"onto the line of SEARCH", {5, 23}, {14, 30}, 3, 0, 0},
      {"onto RELATIONSHIPS", {5, 23}, {15, 30}, 3, 0, 0},
      {"onto a text line of INFO..", {5, 61}, {10, 20}, 6, 0, 0},
      {"onto the left frame column of an item row", {5, 12}, {8, 10}, 2, 2, 0},
      {"onto the right frame column of an item row", {5, 12}, {8, 32}, 2, 2, 0},
      {"onto the bottom frame line", {5, 12}, {9, 20}, 2, 0, 1},
      {"onto the top frame line", {5, 12}, {6, 20}, 2, 0, 1},
      {"onto the shadow", {5, 12}, {10, 9}, 2, 0, 1},
      {"far outside", {5, 12}, {20, 60}, 2, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MenuRig rig;
    rig.dev.MousePress(kLeft, c.title.row, c.title.column)
        .MouseMove(c.release.row, c.release.column)
        .MouseRelease(kLeft, c.release.row, c.release.column);
    // False would mean that the engine was still waiting for input when the script ran out, so
    // true proves that the release itself ended the call.
    ASSERT_TRUE(rig.Run());
    EXPECT_EQ(rig.choice.menu, c.menu);
    EXPECT_EQ(rig.choice.item, c.item);
    EXPECT_EQ(rig.Refusals(), c.refusals);
    // The box is gone and every hide of the pointer was matched by a show.
    EXPECT_NE(rig.dev.Char(6, c.title.column - 2), 218);
    EXPECT_TRUE(rig.dev.mouse.PointerVisible());
  }
}

// The box is read while the engine still waits, since closeBoxOnReturn would remove it on a
// return. The item text gets a blank in front, so the row starts at column 11 in the highlight
// 0x1B and its hot key E stands at column 12 in yellow, 0x1E.
TEST(MenuMouse, QuickClickOnATitleLeavesItsBoxOpenWithItemOneHighlighted) {
  MenuRig rig;
  rig.dev.MousePress(kLeft, 5, 12).MouseRelease(kLeft, 5, 12);
  EXPECT_FALSE(rig.Run());
  EXPECT_EQ(rig.dev.Row(7, 11, 21), " Enter New Address   ");
  EXPECT_EQ(rig.dev.Attr(7, 11), 0x1B);
  EXPECT_EQ(rig.dev.Attr(7, 12), 0x1E);
  EXPECT_EQ(rig.dev.Attr(5, 10), 0x1B);
  EXPECT_EQ(rig.dev.Attr(5, 3), 0x31);  // the bar's hot keys are plain in box state
}

// Item 1 of SEARCH is a heading, drawn in the inactive 0x3F, so the release finds nothing there to
// highlight. Down then goes to item 2 on row 8. Column 22 holds the blank before the text, which
// shows the row's attribute without the hot-key colour.
TEST(MenuMouse, QuickClickOnSearchHighlightsNothingUntilDown) {
  MenuRig rig;
  rig.dev.MousePress(kLeft, 5, 23).MouseRelease(kLeft, 5, 23);
  EXPECT_FALSE(rig.Run());
  EXPECT_EQ(rig.dev.Attr(7, 22), 0x3F);
  EXPECT_EQ(rig.dev.Attr(8, 22), 0x31);

  MenuRig down;
  down.dev.MousePress(kLeft, 5, 23).MouseRelease(kLeft, 5, 23).Press(Key::kDown);
  EXPECT_FALSE(down.Run());
  EXPECT_EQ(down.dev.Attr(8, 22), 0x1B);
}

TEST(MenuMouse, DraggingAlongTheBarSwitchesBoxes) {
  MenuRig rig;
  rig.dev.MousePress(kLeft, 5, 3).MouseMove(5, 23).MouseMove(5, 12).MouseRelease(kLeft, 5, 12);
  EXPECT_FALSE(rig.Run());
  EXPECT_EQ(rig.dev.Char(6, 10), 218);
  // Column 41 is the right frame of the SEARCH box: left frame 21, then 19 columns of text. The
  // ADDRESS box ends at column 32, so it cannot hide a leftover here.
  EXPECT_EQ(rig.dev.Char(6, 41), ' ');  // the SEARCH box that the drag passed is gone
  EXPECT_EQ(rig.dev.Char(6, 2), ' ');
  EXPECT_EQ(rig.dev.Attr(7, 11), 0x1B);
  EXPECT_EQ(rig.dev.Attr(5, 2), 0x31);
  EXPECT_EQ(rig.dev.Attr(5, 21), 0x31);
}

// Column 8 of the bar lies between HELP and ADDRESS, so the release is on no title and the open
// box stays. Row 8 must get back both its normal 0x31 and its yellow hot key, the d of Edit Record
// at column 13.
TEST(MenuMouse, DraggingBackToTheBarLeavesOnlyItemOneHighlighted) {
  MenuRig rig;
  rig.dev.MousePress(kLeft, 5, 12).MouseMove(8, 20).MouseMove(5, 8).MouseRelease(kLeft, 5, 8);
  EXPECT_FALSE(rig.Run());
  EXPECT_EQ(rig.dev.Attr(7, 11), 0x1B);
  EXPECT_EQ(rig.dev.Attr(8, 11), 0x31);
  EXPECT_EQ(rig.dev.Attr(8, 13), 0x3E);
}

// The typed letter opens the box before the click. That turns the meaning of a click on the box's
// own title around: from the bar it leaves the box open, but here it ends the call with item 0.
TEST(MenuMouse, ClicksWithABoxOpen) {
  struct Case {
    const char* name;
    const char* key;
    Cell click;
    int menu, item, refusals;
  } cases[] = {
      {"on its own title", "a", {5, 12}, 2, 0, 0},
      {"on the bar outside every title", "a", {5, 8}, 2, 0, 0},
      {"on an item", "a", {8, 20}, 2, 2, 0},
      {"on a text line", "i", {10, 20}, 6, 0, 0},
      {"outside the bar and the box", "a", {20, 60}, 2, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MenuRig rig;
    rig.dev.Type(c.key)
        .MousePress(kLeft, c.click.row, c.click.column)
        .MouseRelease(kLeft, c.click.row, c.click.column);
    ASSERT_TRUE(rig.Run());
    EXPECT_EQ(rig.choice.menu, c.menu);
    EXPECT_EQ(rig.choice.item, c.item);
    EXPECT_EQ(rig.Refusals(), c.refusals);
  }
}

// A press on another title starts the new box without a current item: no hot key shows as
// highlighted and Enter refuses until the release highlights item 1.
TEST(MenuMouse, PressOnAnotherTitleReplacesTheBoxWithNoCurrentItem) {
  // No release is scripted, so the run stops with the button still down and shows the state
  // between press and release.
  MenuRig held;
  held.dev.Type("a").MousePress(kLeft, 5, 72);
  EXPECT_FALSE(held.Run());
  EXPECT_EQ(held.dev.Char(6, 70), 218);
  EXPECT_EQ(held.dev.Char(6, 10), ' ');
  EXPECT_EQ(held.dev.Attr(7, 71), 0x31);
  EXPECT_EQ(held.dev.Attr(7, 73), 0x3E);

  MenuRig rig;
  rig.dev.Type("a").MousePress(kLeft, 5, 72).Press(Key::kEnter).MouseRelease(kLeft, 5, 72).Press(Key::kEnter);
  ASSERT_TRUE(rig.Run());
  EXPECT_EQ(rig.choice.menu, 7);
  EXPECT_EQ(rig.choice.item, 1);
  EXPECT_EQ(rig.Refusals(), 1);
}

// Enter treats the two kinds of unselectable row differently. PrepareItemTexts sets itemEnabled to
// 1 for separators, so Enter on row 14 finishes the menu without a signal. The heading on row 15
// keeps 0, so Enter is refused once and the later release ends the call.
TEST(MenuMouse, EnterAfterAMouseMoveOntoALineEndsWithItemZero) {
  MenuRig line;
  line.dev.MousePress(kLeft, 5, 23).MouseMove(14, 30).Press(Key::kEnter).MouseRelease(kLeft, 14, 30);
  ASSERT_TRUE(line.Run());
  EXPECT_EQ(line.choice.item, 0);
  EXPECT_EQ(line.Refusals(), 0);

  MenuRig heading;
  heading.dev.MousePress(kLeft, 5, 23).MouseMove(15, 30).Press(Key::kEnter).MouseRelease(kLeft, 15, 30);
  ASSERT_TRUE(heading.Run());
  EXPECT_EQ(heading.choice.item, 0);
  EXPECT_EQ(heading.Refusals(), 1);
}

TEST(MenuMouse, RightButtonCancelsWithTheSignal) {
  MenuRig rig;
  rig.dev.MousePress(kRight, 20, 40).MouseRelease(kRight, 20, 40);
  ASSERT_TRUE(rig.Run());
  EXPECT_EQ(rig.choice.menu, 1);
  EXPECT_EQ(rig.choice.item, 0);
  EXPECT_EQ(rig.Refusals(), 1);
  // The engine leaves only when the button is up again.
  EXPECT_TRUE(rig.dev.ScriptDone());
  // Driver function 3 reports the pointer and buttons; bx 0 means that none is down.
  EXPECT_EQ(MouseCall(rig.con, 1, 3).bx, 0);
}

// Both clicks miss the titles, the second one on the bar itself. Esc sounds no signal while no box
// is open, so a refusal counted here could only come from the clicks.
TEST(MenuMouse, ClicksWithoutMeaningOnTheBarStateAreIgnored) {
  MenuRig rig;
  rig.dev.MousePress(kLeft, 20, 40)
      .MouseRelease(kLeft, 20, 40)
      .MousePress(kLeft, 5, 8)
      .MouseRelease(kLeft, 5, 8);
  rig.dev.Press(Key::kEsc);
  ASSERT_TRUE(rig.Run());
  EXPECT_EQ(rig.choice.menu, 1);
  EXPECT_EQ(rig.choice.item, 0);
  EXPECT_EQ(rig.Refusals(), 0);
}

TEST(MenuMouse, AButtonHeldAtEntryActsAsAPressThere) {
  MenuRig rig;
  // Feed puts the press into the driver before the call starts, whereas MousePress queues it for
  // the engine's waits. Enter discards the driver's press count but keeps the held state in
  // heldAtEntry, and the first poll acts on that at once.
  rig.dev.mouse.Feed({platform::MouseEvent::Kind::kPress, kLeft, 5, 23});
  EXPECT_FALSE(rig.Run());
  EXPECT_EQ(rig.dev.Char(6, 21), 218);
  EXPECT_EQ(rig.dev.Attr(5, 21), 0x1B);
  EXPECT_EQ(rig.dev.Attr(5, 2), 0x31);

  // Held elsewhere, no title is highlighted until the keyboard moves.
  MenuRig elsewhere;
  elsewhere.dev.mouse.Feed({platform::MouseEvent::Kind::kPress, kLeft, 20, 40});
  EXPECT_FALSE(elsewhere.Run());
  EXPECT_EQ(elsewhere.dev.Attr(5, 2), 0x31);
  // Column 3 is the H of HELP: with a button held at entry the hot keys are not coloured either.
  EXPECT_EQ(elsewhere.dev.Attr(5, 3), 0x31);

  // A menu past the titles counts as title 1 there too.
  MenuRig past;
  // 12 is above the seven titles, so Enter starts from menu 1. Right then moves to 2, and Esc
  // returns that number.
  past.choice.menu = 12;
  past.dev.mouse.Feed({platform::MouseEvent::Kind::kPress, kLeft, 20, 40});
  past.dev.MouseRelease(kLeft, 20, 40).Press(Key::kRight).Press(Key::kEsc);
  ASSERT_TRUE(past.Run());
  EXPECT_EQ(past.choice.menu, 2);
  EXPECT_EQ(past.dev.Attr(5, 10), 0x1B);
}

// Every driver answer reads as zeros, so no button seems held at entry and HELP is highlighted as
// for a keyboard start. The script runs out with the clicks unnoticed.
TEST(MenuMouse, WithTheMouseSwitchedOffClicksDoNothing) {
  MenuRig rig;
  rig.settings.mouseEnabled = 0;
  rig.dev.MousePress(kLeft, 5, 12)
      .MouseRelease(kLeft, 5, 12)
      .MousePress(kRight, 5, 12)
      .MouseRelease(kRight, 5, 12);
  EXPECT_FALSE(rig.Run());
  EXPECT_EQ(rig.dev.Char(6, 10), ' ');
  EXPECT_EQ(rig.dev.Attr(5, 2), 0x1B);
  EXPECT_EQ(rig.Refusals(), 0);

  MenuRig keys;
  keys.settings.mouseEnabled = 0;
  // The q opens QUIT from the bar and the x then picks Exit inside its box, so the keyboard path
  // works on after an ignored press.
  keys.dev.MousePress(kLeft, 5, 12).Type("qx");
  ASSERT_TRUE(keys.Run());
  EXPECT_EQ(keys.choice.menu, 7);
  EXPECT_EQ(keys.choice.item, 1);
}

}  // namespace
}  // namespace menu
