// The pull-down engine by keyboard: the bar, the boxes, the key table, the blink and write-backs.
#include "menu/pull_down.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "menu/item_texts.h"
#include "menu/menu_test_rig.h"

namespace menu {
namespace {

using platform::testing::Key;
using platform::testing::KeyText;
using testing::MenuRig;

// Keys without a letter are held as strings so that a case can list them beside letter keys, as in
// {"s", kEnd, kEnter}.
const std::string kEnter = KeyText(Key::kEnter);
const std::string kEsc = KeyText(Key::kEsc);
const std::string kUp = KeyText(Key::kUp);
const std::string kDown = KeyText(Key::kDown);
const std::string kLeft = KeyText(Key::kLeft);
const std::string kRight = KeyText(Key::kRight);
const std::string kHome = KeyText(Key::kHome);
const std::string kEnd = KeyText(Key::kEnd);

// No key is scripted, so the bar is examined as first drawn and Run is expected to give false. A
// script that ends in a choice or in Esc expects true instead.
TEST(PullDownBar, DrawsTheBarWithHelpHighlightedAndTheHotKeysColoured) {
  MenuRig rig;
  rig.dev.screen.Cursor() = {24, 5, false, 0, 0};
  EXPECT_FALSE(rig.Run());
  EXPECT_EQ(rig.dev.Row(5), kMenuBarText);
  for (int column = 1; column <= 80; ++column) {
    SCOPED_TRACE(column);
    // Columns 2 to 7 are the highlighted HELP title. Its hot key in column 3 has a colour of its
    // own, because the highlight changes the background from 3 to 1 and the hot key must follow
    // it.
    std::uint8_t expected = column >= 2 && column <= 7 ? 0x1B : 0x31;
    if (column == 3) expected = 0x1E;
    if (column == 11 || column == 22 || column == 32 || column == 41 || column == 60 || column == 71)
      expected = 0x3E;
    EXPECT_EQ(rig.dev.Attr(5, column), expected);
  }
  // The cursor was put at row 24, column 5 before the run, so drawing the bar must leave its
  // position as the caller had it.
  EXPECT_EQ(rig.dev.screen.Cursor().row, 24);
  EXPECT_EQ(rig.dev.screen.Cursor().column, 5);
}

// A box opens one column left of its title's hot key: the S of SEARCH is in column 22 and its box
// starts in 21. INFO.. is the exception. Its hot key is in column 60, but a box 77 columns wide
// would run off the screen from there, so it is moved left to columns 2 to 78.
TEST(PullDownBar, OpensEachBoxWhereItsTitleStandsAndKeepsItLeftOfColumn79) {
  struct Case {
    const char* key;
    int top, left, bottom, right;
  } cases[] = {
      {"h", 6, 2, 24, 78},  {"a", 6, 10, 9, 32}, {"s", 6, 21, 18, 41}, {"p", 6, 31, 17, 56},
      {"m", 6, 40, 10, 58}, {"i", 6, 2, 24, 78}, {"q", 6, 70, 8, 77},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    MenuRig rig;
    rig.dev.Type(c.key);
    EXPECT_FALSE(rig.Run());
    EXPECT_EQ(rig.dev.Char(c.top, c.left), 218);
    EXPECT_EQ(rig.dev.Char(c.top, c.right), 191);
    EXPECT_EQ(rig.dev.Char(c.bottom, c.left), 192);
    EXPECT_EQ(rig.dev.Char(c.bottom, c.right), 217);
    EXPECT_EQ(rig.dev.Char(c.top + 1, c.left), 179);
    EXPECT_EQ(rig.dev.Char(c.top + 1, c.right), 179);
    EXPECT_EQ(rig.dev.Attr(c.top, c.left), 0x31);
  }
}

// The QUIT box covers rows 6 to 8 and columns 70 to 77. Moved one row down and two columns left,
// it gives a shadow over rows 7 to 9 and columns 68 to 75, less the part under the box. The scan
// takes in a margin around both, so a shadow drawn too wide fails as well.
TEST(PullDownBox, CastsTheQuitShadowDownAndLeftAndRestoresItsCells) {
  MenuRig rig;
  rig.FillScreen();
  const std::vector<platform::Cell> before = rig.dev.screen.Cells();
  rig.dev.Type("q");
  EXPECT_FALSE(rig.Run());
  for (int row = 6; row <= 10; ++row) {
    for (int column = 66; column <= 79; ++column) {
      SCOPED_TRACE(std::to_string(row) + "," + std::to_string(column));
      const bool inBox = row <= 8 && column >= 70 && column <= 77;
      const bool inShadow = !inBox && row >= 7 && row <= 9 && column >= 68 && column <= 75;
      if (inShadow) {
        EXPECT_EQ(rig.dev.Attr(row, column), 0x08);
        // Cells are stored row by row, 80 to a row, and rows and columns count from 1, hence the
        // index. In the shadow just the character is compared, since the attribute is meant to
        // change.
        EXPECT_EQ(rig.dev.screen.Get(row, column).ch, before[(row - 1) * 80 + column - 1].ch);
      } else if (!inBox) {
        EXPECT_EQ(rig.dev.screen.Get(row, column), before[(row - 1) * 80 + column - 1]);
      }
    }
  }
}

// The HELP box starts in column 2, so its shadow would cover columns 0 to 76 of rows 7 to 25.
// Column 0 is off the screen and is dropped, which leaves a strip one column wide at the left and
// columns 1 to 76 of row 25.
TEST(PullDownBox, CutsTheHelpShadowAtColumnOne) {
  MenuRig rig;
  rig.FillScreen();
  rig.dev.Type("h");
  EXPECT_FALSE(rig.Run());
  for (int row = 6; row <= 25; ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(rig.dev.Attr(row, 1) == 0x08, row >= 7);
  }
  for (int column = 1; column <= 80; ++column) {
    SCOPED_TRACE(column);
    EXPECT_EQ(rig.dev.Attr(25, column) == 0x08, column <= 76);
  }
}

// The scripts cover both ways out of a box: Esc in HELP and SEARCH, and a choice by hot key in
// QUIT. Each must put back the box area and its shadow cell for cell.
TEST(PullDownBox, RestoresTheScreenExactlyWhenTheBoxCloses) {
  for (const char* keys : {"h\x1B", "qx", "s\x1B"}) {
    SCOPED_TRACE(keys);
    MenuRig rig;
    rig.FillScreen();
    const std::vector<platform::Cell> before = rig.dev.screen.Cells();
    rig.dev.Type(keys);
    EXPECT_TRUE(rig.Run());
    for (int row = 1; row <= 25; ++row) {
      // Row 5 holds the bar, which stays on the screen after the return, so it cannot match the
      // earlier contents.
      if (row == 5) continue;
      for (int column = 1; column <= 80; ++column) {
        ASSERT_EQ(rig.dev.screen.Get(row, column), before[(row - 1) * 80 + column - 1])
            << row << "," << column;
      }
    }
  }
}

// Item n of a box stands in row 6 + n, because the top frame is in row 6: item 8 is in row 14. The
// inside of the SEARCH box is 19 columns wide, 22 to 40, while a separator also replaces the frame
// characters in columns 21 and 41.
TEST(PullDownBox, JoinsSeparatorsToTheFrameAndGreysRowsThatCannotBeChosen) {
  MenuRig rig;
  rig.dev.Type("s");
  EXPECT_FALSE(rig.Run());
  // The "~" row of SEARCH (item 8, row 14) is one line from side to side.
  EXPECT_EQ(rig.dev.Char(14, 21), 195);
  EXPECT_EQ(rig.dev.Row(14, 22, 19), std::string(19, static_cast<char>(196)));
  EXPECT_EQ(rig.dev.Char(14, 41), 180);
  for (int column = 21; column <= 41; ++column) EXPECT_EQ(rig.dev.Attr(14, column), 0x31);
  // "PICK SEARCH FIELD" and "RELATIONSHIPS" are inactive and show no hot key.
  EXPECT_EQ(rig.dev.Row(7, 22, 19), " PICK SEARCH FIELD ");
  // Rows 7 and 15 are items 1 and 9. The whole inside width must have the inactive colour, so a
  // hot key coloured by mistake would show up here.
  for (int row : {7, 15}) {
    for (int column = 22; column <= 40; ++column)
      EXPECT_EQ(rig.dev.Attr(row, column), 0x3F) << row << "," << column;
  }
  // "Name" is highlighted with its hot key; "Street" shows its hot key on the box colour.
  EXPECT_EQ(rig.dev.Row(8, 22, 19), " Name              ");
  EXPECT_EQ(rig.dev.Attr(8, 22), 0x1B);
  EXPECT_EQ(rig.dev.Attr(8, 23), 0x1E);
  EXPECT_EQ(rig.dev.Attr(9, 23), 0x3E);
  EXPECT_EQ(rig.dev.Attr(9, 24), 0x31);
}

// The separators of PRINT are items 4 and 9, in rows 10 and 15. HELP is mostly text that cannot be
// chosen, so its highlight has to start far down, on item 16 in row 22.
TEST(PullDownBox, PrintSeparatorsAndHelpTextRows) {
  MenuRig rig;
  rig.dev.Type("p");
  EXPECT_FALSE(rig.Run());
  for (int row : {10, 15}) {
    EXPECT_EQ(rig.dev.Char(row, 31), 195);
    EXPECT_EQ(rig.dev.Char(row, 56), 180);
  }
  MenuRig help;
  help.dev.Type("h");
  EXPECT_FALSE(help.Run());
  EXPECT_EQ(help.dev.Row(7, 3, 11), " FUNCTIONS:");
  EXPECT_EQ(help.dev.Attr(7, 4), 0x3F);
  EXPECT_EQ(help.dev.Char(8, 4), 251);
  EXPECT_EQ(help.dev.Char(9, 2), 195);
  // Only the two guide items can be chosen; the first is highlighted.
  EXPECT_EQ(help.dev.Attr(22, 3), 0x1B);
  EXPECT_EQ(help.dev.Attr(22, 4), 0x1E);
  EXPECT_EQ(help.dev.Attr(23, 4), 0x3E);
}

// Each case runs a key script on a fresh menu until it returns, then compares the choice and the
// number of refusal signals. Opening SEARCH highlights item 2, so five Downs reach item 7 and the
// sixth skips the line (8) and the inactive heading (9) to land on 10.
TEST(PullDownKeys, ChoosesOrRefusesAsTheKeyTableSays) {
  struct Case {
    const char* name;
    // The title highlighted at the start, passed in through choice.menu. Values that name no
    // title, such as -1 and 12, start on title 1.
    int menu;
    std::vector<std::string> keys;
    // Item 0 means that the user left without choosing. Esc counts as a refusal inside a box but
    // not on the bar, so Enter and then Esc in INFO.. make 2.
    int expectedMenu, expectedItem, refusals;
  } cases[] = {
      {"Down on SEARCH highlights Name", 3, {kDown, kEnter}, 3, 2, 0},
      {"Up from Name wraps to Business", 3, {kDown, kUp, kEnter}, 3, 11, 0},
      {"End lands on Business", 3, {"s", kEnd, kEnter}, 3, 11, 0},
      {"Home lands on Name", 3, {"s", kEnd, kHome, kEnter}, 3, 2, 0},
      {"Down from the last item wraps to the first that can be chosen",
       3,
       {"s", kEnd, kDown, kEnter},
       3,
       2,
       0},
      {"Down steps over the line and the heading",
       3,
       {"s", kDown, kDown, kDown, kDown, kDown, kDown, kEnter},
       3,
       10,
       0},
      {"Up steps back over them", 3, {"s", kDown, kDown, kDown, kDown, kDown, kDown, kUp, kEnter}, 3, 7, 0},
      {"PRINT Down passes its lines", 4, {"p", kDown, kDown, kEnter}, 4, 6, 0},
      {"Up in HELP wraps past all the text rows", 1, {"h", kUp, kEnter}, 1, 17, 0},
      {"Enter in INFO.. refuses, Esc gives item 0 with the signal", 6, {"i", kEnter, kEsc}, 6, 0, 2},
      {"Right on QUIT wraps to HELP", 7, {kRight, kEsc}, 1, 0, 0},
      {"Left on HELP wraps to QUIT", 1, {kLeft, kEnter, kEnter}, 7, 1, 0},
      {"Right in a box opens the next box", 1, {"q", kRight, kEnter}, 1, 16, 0},
      {"Left in a box opens the previous box", 1, {"h", kLeft, kEnter}, 7, 1, 0},
      {"q opens QUIT and x chooses Exit", 1, {"q", "x"}, 7, 1, 0},
      {"Q and X as well", 1, {"Q", "X"}, 7, 1, 0},
      {"Enter opens the box and chooses", 2, {kEnter, kEnter}, 2, 1, 0},
      {"1 chooses Comm Port #1", 1, {"m", "1"}, 5, 2, 0},
      {"2 chooses Comm Port #2", 1, {"m", "2"}, 5, 3, 0},
      {"d is the hot key of Edit Record", 1, {"a", "d"}, 2, 2, 0},
      {"E is the hot key of Enter New Address", 1, {"a", "E"}, 2, 1, 0},
      {"t is the hot key of State", 1, {"s", "t"}, 3, 5, 0},
      {"R is the hot key of All Records", 1, {"p", "r"}, 4, 6, 0},
      {"a letter of no title refuses", 1, {"z", kEsc}, 1, 0, 1},
      {"another title's letter in a box refuses", 1, {"s", "q", kEnter}, 3, 2, 1},
      {"a letter no item uses refuses", 1, {"a", "z", kEnter}, 2, 1, 1},
      {"Esc on the bar returns silently", 4, {kEsc}, 4, 0, 0},
      {"menu -1 starts on HELP", -1, {kEsc}, 1, 0, 0},
      {"a menu past the titles is title 1", 12, {kEsc}, 1, 0, 0},
      {"a function key refuses", 1, {KeyText(Key::kF1), kEsc}, 1, 0, 1},
      {"Up on the bar refuses", 1, {kUp, kEsc}, 1, 0, 1},
      {"Esc in a box closes it with the signal", 2, {kDown, kEsc}, 2, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MenuRig rig;
    rig.choice.menu = static_cast<std::int16_t>(c.menu);
    for (const std::string& key : c.keys) rig.dev.KeyStroke(key);
    // The choice is worth comparing only after a normal return, so a script that runs out first
    // stops the test here.
    ASSERT_TRUE(rig.Run());
    EXPECT_EQ(rig.choice.menu, c.expectedMenu);
    EXPECT_EQ(rig.choice.item, c.expectedItem);
    EXPECT_EQ(rig.Refusals(), c.refusals);
    // Keys left over would mean that the menu returned too early, even if the choice happens to
    // match.
    EXPECT_TRUE(rig.dev.ScriptDone());
  }
}

// The letter z is refused on the bar and the Esc after it is silent there, so exactly one signal
// sounds. Its lengths are fractions of a clock tick at 18.2 ticks a second: 0.2 tick is about 11
// ms and 0.3 tick about 16.5 ms.
TEST(PullDownKeys, RefusalSignalIsTwoShortTonesAndSilentWithoutSound) {
  MenuRig rig;
  rig.dev.Type("z\x1B");
  ASSERT_TRUE(rig.Run());
  ASSERT_EQ(rig.dev.speaker.sounds.size(), 2u);
  EXPECT_EQ(rig.dev.speaker.sounds[0].hertz, 700);
  EXPECT_NEAR(std::chrono::duration<double>(rig.dev.speaker.sounds[0].duration).count(), 0.2 / 18.2, 1e-6);
  EXPECT_EQ(rig.dev.speaker.sounds[1].hertz, 880);
  EXPECT_NEAR(std::chrono::duration<double>(rig.dev.speaker.sounds[1].duration).count(), 0.3 / 18.2, 1e-6);

  MenuRig quiet;
  quiet.settings.sound = 0;
  quiet.dev.Type("z\x1B");
  ASSERT_TRUE(quiet.Run());
  EXPECT_TRUE(quiet.dev.speaker.sounds.empty());
}

// After one Down, Name in row 8 must be back in the box colours and Street in row 9 must have the
// highlight, each with the hot key colour that suits its background.
TEST(PullDownKeys, MovingTheHighlightRedrawsTheTwoRows) {
  MenuRig rig;
  rig.dev.Type("s").KeyStroke(kDown);
  EXPECT_FALSE(rig.Run());
  EXPECT_EQ(rig.dev.Attr(8, 22), 0x31);
  EXPECT_EQ(rig.dev.Attr(8, 23), 0x3E);
  EXPECT_EQ(rig.dev.Attr(9, 22), 0x1B);
  EXPECT_EQ(rig.dev.Attr(9, 23), 0x1E);
}

// The blink takes six ticks of the clock; a key during it shortens one wait and is swallowed.
TEST(PullDownReturn, BlinksTheChosenRowWhenTheItemArgumentIsNegative) {
  // Runs the same choice, Exit in QUIT, and returns the time it took on the scripted clock.
  // Subtracting a run without the blink leaves the length of the blink alone. The sign of the item
  // passed in turns the blink on; the value is then overwritten with the chosen item.
  auto elapsed = [](std::int16_t item, const std::string& afterChoice) {
    MenuRig rig;
    // The box is left open so that the chosen row can still be read after the return. It must end
    // up highlighted, whatever the blink did last.
    rig.settings.closeBoxOnReturn = 0;
    rig.choice.item = item;
    rig.dev.Type("qx" + afterChoice);
    EXPECT_TRUE(rig.Run());
    EXPECT_EQ(rig.choice.menu, 7);
    EXPECT_EQ(rig.choice.item, 1);
    EXPECT_EQ(rig.dev.Attr(7, 71), 0x1B);
    EXPECT_TRUE(rig.dev.keys.Empty());
    return std::chrono::duration<double>(rig.dev.clock.Elapsed()).count();
  };
  const double plain = elapsed(1, "");
  EXPECT_NEAR(elapsed(-1, "") - plain, 6 / 18.2, 1e-6);
  EXPECT_NEAR(elapsed(-1, "k") - plain, 5 / 18.2, 1e-6);
}

// Spoils one text and one separator, then compares the whole table with a freshly loaded one.
// Opening ADDRESS is enough to clean the separator in SEARCH, so the clean-up is not tied to the
// box that opens.
TEST(PullDownReturn, TrimsTheTextsAndKeepsTheSeparatorFlags) {
  MenuRig rig;
  rig.table.itemText[2][2] = "   Edit Record   ";
  rig.table.itemHotKey[3][8] = 4;
  rig.table.itemMark[3][8] = 1;
  rig.dev.Type("a\x1B");
  ASSERT_TRUE(rig.Run());
  MenuTable fresh;
  LoadMenuTable(fresh);
  for (int m = 1; m <= 9; ++m) {
    for (int i = 1; i <= fresh.itemCount[m]; ++i) {
      SCOPED_TRACE(::testing::Message() << m << "," << i);
      EXPECT_EQ(rig.table.itemText[m][i], fresh.itemText[m][i]);
      const bool separator = fresh.itemText[m][i] == "~";
      // Separators come back with the enabled flag set although the highlight cannot rest on them.
      // The second run below checks that this flag does not make item 8 a stop.
      EXPECT_EQ(rig.table.itemEnabled[m][i], separator ? 1 : fresh.itemEnabled[m][i]);
      EXPECT_EQ(rig.table.itemHotKey[m][i], fresh.itemHotKey[m][i]);
      EXPECT_EQ(rig.table.itemMark[m][i], 0);
    }
  }
  // A second call starts from the trimmed texts and still cannot stop on a separator.
  rig.dev.Type("s").KeyStroke(kDown).KeyStroke(kDown).KeyStroke(kDown).KeyStroke(kDown).KeyStroke(kDown);
  rig.dev.KeyStroke(kDown).KeyStroke(kEnter);
  ASSERT_TRUE(rig.Run());
  EXPECT_EQ(rig.choice.item, 10);
}

// A positive mark is on and the same value negated is off: 1 and -1 for a check mark, 2 and -2 for
// a radio item, 0 for none. Turning on a radio item negates the positive marks of the others,
// check marks included, so {2, -2, 1} becomes {-2, 2, -1}. Choosing one that is already on changes
// nothing.
TEST(PullDownReturn, ChoosingChangesMarksAndRadioItems) {
  struct Case {
    const char* name;
    std::vector<std::int16_t> marksBefore;  // SEARCH items 2 to 4 (Name, Street, City)
    const char* key;
    std::vector<std::int16_t> marksAfter;
  } cases[] = {
      {"a check mark turns off", {1, 0, 0}, "n", {-1, 0, 0}},
      {"and on again", {-1, 0, 0}, "n", {1, 0, 0}},
      {"no mark stays none", {0, 1, 0}, "n", {0, 1, 0}},
      {"a radio item that is on stays on", {2, -2, 1}, "n", {2, -2, 1}},
      {"a radio item turns the marked ones off", {2, -2, 1}, "s", {-2, 2, -1}},
      {"marks turned off stay off", {-1, -2, 0}, "s", {-1, 2, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MenuRig rig;
    for (int i = 0; i < 3; ++i) rig.table.itemMark[3][i + 2] = c.marksBefore[i];
    // The first key opens SEARCH from the bar; the second is the hot key of an item in it, so "s"
    // twice chooses Street.
    rig.dev.Type("s").Type(c.key);
    ASSERT_TRUE(rig.Run());
    for (int i = 0; i < 3; ++i) EXPECT_EQ(rig.table.itemMark[3][i + 2], c.marksAfter[i]) << "item " << i + 2;
  }
}

TEST(PullDownBox, ShowsABulletForAMarkedItem) {
  MenuRig rig;
  rig.table.itemMark[3][3] = 1;
  rig.table.itemMark[3][4] = -1;
  rig.dev.Type("s");
  EXPECT_FALSE(rig.Run());
  // The bullet takes the place of the leading blank, so the text does not move. The escape ends
  // before the S because S is no hexadecimal digit; before a text such as City, the C would be
  // read as part of the number.
  EXPECT_EQ(rig.dev.Row(9, 22, 19), "\x07Street            ");
  EXPECT_EQ(rig.dev.Row(10, 22, 19), " City              ");
}

}  // namespace
}  // namespace menu
