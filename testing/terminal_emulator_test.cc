// The test emulator: every mode of a private mode sequence takes effect, however the bytes come.
#include "testing/terminal_emulator.h"

#include <gtest/gtest.h>

#include <string>

namespace pty {
namespace {

TEST(TerminalEmulator, ActsOnEveryModeOfAPrivateModeSequence) {
  // xterm's cvvis after civis: libvterm alone would take only mode 12 and keep the cursor hidden.
  const std::string hideShow = "\x1b[?25lA\x1b[?12;25hB";
  for (std::size_t cut = 0; cut <= hideShow.size(); ++cut) {
    SCOPED_TRACE(cut);
    TerminalEmulator emulator(5, 10);
    emulator.Write(hideShow.substr(0, cut));
    emulator.Write(hideShow.substr(cut));
    EXPECT_TRUE(emulator.CursorVisible());
    EXPECT_TRUE(emulator.CursorBlinks());
    EXPECT_EQ(emulator.Row(1, 1, 2), "AB");
  }
  // Other sequences go through as they are.
  TerminalEmulator emulator(5, 10);
  emulator.Write("\x1b[?1049h\x1b[2;3H\x1b[31mX\x1b[?25l");
  EXPECT_TRUE(emulator.AltScreen());
  EXPECT_EQ(emulator.Cell(2, 3).ch, U'X');
  EXPECT_EQ(emulator.Cell(2, 3).foregroundIndex, 1);
  EXPECT_FALSE(emulator.CursorVisible());
}

}  // namespace
}  // namespace pty
