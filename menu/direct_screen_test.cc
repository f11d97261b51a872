// Direct screen writes: texts run on into the next row, the cursor stays, off-screen cells drop.
#include "menu/direct_screen.h"

#include <gtest/gtest.h>

#include "platform/scripted_devices.h"

namespace menu {
namespace {

// The row-major offset makes the text run on: row 3, column 78 is offset 237, so A, B and C fill
// offsets 237 to 239, and D at 240 becomes row 4, column 1.
TEST(WriteAt, RunsOnIntoTheNextRowAndLeavesTheCursor) {
  platform::TextScreen screen;
  // The cursor starts away from the written cells, so a write that moved it would show in the two
  // checks on its row and column.
  screen.Cursor() = {12, 34, true, 0, 7};
  WriteAt(screen, "ABCDE", 3, 78, 0x1F);
  EXPECT_EQ(screen.RowText(3, 78, 3), "ABC");
  EXPECT_EQ(screen.RowText(4, 1, 2), "DE");
  EXPECT_EQ(screen.Get(4, 2).attr, 0x1F);
  // The cell right after the last character still equals a default cell, so the write stops with
  // the text.
  EXPECT_EQ(screen.Get(4, 3), platform::Cell{});
  EXPECT_EQ(screen.Cursor().row, 12);
  EXPECT_EQ(screen.Cursor().column, 34);

  WriteAt(screen, "XYZ", 25, 80, 0x1F);  // past the last cell nothing is written
  EXPECT_EQ(screen.Get(25, 80).ch, 'X');
  WriteAt(screen, "", 1, 1, 0x1F);
  EXPECT_EQ(screen.Get(1, 1), platform::Cell{});
}

TEST(WriteAt, StoresEveryByteAsACharacter) {
  platform::TextScreen screen;
  // The initializer list keeps the zero byte as a character of the string; built from a C string
  // literal, the text would end there.
  const std::string bytes = {'\x1B', '\0', '\x07', '\xFF'};
  WriteAt(screen, bytes, 1, 1, 0x31);
  for (int column = 1; column <= 4; ++column) {
    // The cast matters where char is signed: '\xFF' would compare as -1 against a stored 255.
    EXPECT_EQ(screen.Get(1, column).ch, static_cast<std::uint8_t>(bytes[column - 1]));
  }
}

TEST(SetCellAttribute, KeepsTheCharacter) {
  platform::TextScreen screen;
  screen.Set(5, 3, {'H', 0x1B});
  SetCellAttribute(screen, 5, 3, 0x1E);
  EXPECT_EQ(screen.Get(5, 3), (platform::Cell{'H', 0x1E}));
}

TEST(DetectAdapter, ATerminalWithoutColoursIsMonochrome) {
  platform::testing::ScriptedDevices dev;
  EXPECT_EQ(DetectAdapter(dev.terminal), Adapter::kColour);
  dev.terminal.monochrome = true;
  EXPECT_EQ(DetectAdapter(dev.terminal), Adapter::kMonochrome);
}

}  // namespace
}  // namespace menu
