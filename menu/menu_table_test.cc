// The menu definitions: what each menu holds, its hot keys, and that loading is repeatable.
#include "menu/menu_table.h"

#include <gtest/gtest.h>

#include <string>

#include "menu/item_texts.h"

namespace menu {
namespace {

// Compares whole arrays, unused slots included. titleHotKey is left out because loading does not
// set it.
void ExpectSameTable(const MenuTable& a, const MenuTable& b) {
  EXPECT_EQ(a.itemCount, b.itemCount);
  EXPECT_EQ(a.boxWidth, b.boxWidth);
  EXPECT_EQ(a.itemText, b.itemText);
  EXPECT_EQ(a.itemHotKey, b.itemHotKey);
  EXPECT_EQ(a.itemEnabled, b.itemEnabled);
  EXPECT_EQ(a.itemMark, b.itemMark);
}

TEST(LoadMenuTable, FillsMenusOneToNineWithTheirCountsAndWidths) {
  MenuTable table;
  LoadMenuTable(table);
  // The first and last entries stand for index 0 and menu 10, which loading must leave at their
  // initial zero.
  const int counts[] = {0, 17, 2, 11, 10, 3, 17, 1, 3, 1, 0};
  const int widths[] = {0, 75, 21, 19, 24, 17, 75, 6, 20, 2, 0};
  for (int m = 0; m <= kLastMenu; ++m) {
    SCOPED_TRACE(m);
    EXPECT_EQ(table.itemCount[m], counts[m]);
    EXPECT_EQ(table.boxWidth[m], widths[m]);
  }
  EXPECT_EQ(table.itemText[3][1], "PICK SEARCH FIELD");
  EXPECT_EQ(table.itemText[4][7], "Friends   (RELATION)");
  // Eleven characters: the continuation sign and ten blanks.
  EXPECT_EQ(table.itemText[1][2].substr(0, 11), "\xFB          ");
  EXPECT_EQ(table.itemText[9][1], "Exit");
}

TEST(LoadMenuTable, HotKeysNameTheRightCharacters) {
  MenuTable table;
  LoadMenuTable(table);
  struct Case {
    int menu, item;
    char key;
  } cases[] = {{1, 16, 'V'}, {1, 17, 'P'}, {2, 1, 'E'}, {2, 2, 'd'}, {3, 2, 'N'}, {3, 5, 't'}, {3, 7, 'A'},
               {3, 11, 'B'}, {4, 3, 'N'},  {4, 6, 'R'}, {5, 2, '1'}, {5, 3, '2'}, {7, 1, 'x'}};
  for (const Case& c : cases) {
    SCOPED_TRACE(table.itemText[c.menu][c.item]);
    // Positions count from 1, hence the - 1 below: Comm Port #1 has 12, which is index 11, the
    // digit. The assertion keeps a 0, meaning no hot key, from becoming index -1.
    const int position = table.itemHotKey[c.menu][c.item];
    ASSERT_GE(position, 1);
    EXPECT_EQ(table.itemText[c.menu][c.item][position - 1], c.key);
  }
}

TEST(LoadMenuTable, OnlyTheCommandItemsCanBeChosenAndEveryTextFitsItsBox) {
  MenuTable table;
  LoadMenuTable(table);
  // Indexed by menu, with entry 0 unused. The text for INFO.. is empty because none of its rows
  // can be chosen.
  const std::string chosen[] = {"", "16 17 ", "1 2 ", "2 3 4 5 6 7 10 11 ", "2 3 6 7 8 ", "2 3 ", "", "1 "};
  for (int m = 1; m <= 7; ++m) {
    SCOPED_TRACE(m);
    std::string enabled;
    for (int i = 1; i <= table.itemCount[m]; ++i) {
      const std::string& text = table.itemText[m][i];
      if (table.itemEnabled[m][i] == 1) enabled += std::to_string(i) + " ";
      EXPECT_EQ(table.itemMark[m][i], 0);
      // One column of the width is kept for the blank that the engine puts in front: All Names &
      // Telephones has 22 characters and may have 23 in its box of 24.
      EXPECT_LE(static_cast<int>(text.size()), table.boxWidth[m] - 1) << text;
      EXPECT_EQ(text, TrimmedText(text));
      if (table.itemEnabled[m][i] == 0) {
        EXPECT_EQ(table.itemHotKey[m][i], 0) << text;
      }
    }
    EXPECT_EQ(enabled, chosen[m]);
  }
  for (int i : {3, 6, 12}) EXPECT_EQ(table.itemText[1][i], "~");
  for (int i = 1; i <= 17; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(table.itemText[6][i] == "~", i == 9 || i == 13);
    EXPECT_FALSE(table.itemText[6][i].empty());
  }
}

TEST(LoadMenuTable, GivesTheSameTableEveryTime) {
  MenuTable once;
  LoadMenuTable(once);
  MenuTable twice = once;
  // These three changes are of the kind a menu turn leaves behind: a padded text, an enabled
  // separator (item 8 of SEARCH) and a set mark. The second load must undo each of them.
  twice.itemText[3][2] = " Name    ";
  twice.itemEnabled[3][8] = 1;
  twice.itemMark[2][1] = -1;
  LoadMenuTable(twice);
  ExpectSameTable(once, twice);
}

TEST(MenuBar, HoldsSevenTitlesInEightyColumns) {
  EXPECT_EQ(kMenuBarText.size(), 80u);
  EXPECT_EQ(kMenuBarText.find("HELP"), 2u);
  // Offsets count from 0, so QUIT starts at screen column 71 when the bar begins in column 1.
  EXPECT_EQ(kMenuBarText.find("QUIT"), 70u);
}

}  // namespace
}  // namespace menu
