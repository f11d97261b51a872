// What the program writes to an xterm for its updates: every cell of the first screen in its exact
// pen, then only the cells that change, with lean colours and motion and no reset at the end of
// an update (byte counts are deterministic for a given terminal description).
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/fault_support.h"

namespace e2e {
namespace {

// The bytes written for one key until the update is complete and quiet.
std::string BytesFor(PtySession& s, std::string_view key, int row, int column, std::string_view text) {
  const std::size_t before = s.RecordedOutput().size();
  s.Send(key);
  EXPECT_TRUE(Shows(s, row, column, text));
  s.Settle(std::chrono::milliseconds(300));
  return s.RecordedOutput().substr(before);
}

TEST(TerminalBytes, UpdatesSendOnlyWhatChangesInFewBytes) {
  const std::string dir = MakeScratchDir(CurrentTestName());
  SessionOptions options = ProgramOptions(dir);
  options.recordOutput = true;
  PtySession s(options);
  ASSERT_TRUE(Shows(s, 5, 1, kMenuBar));
  s.Settle(std::chrono::milliseconds(300));
  EXPECT_LE(s.RecordedOutput().size(), 2560u);

  const std::string open = BytesFor(s, "s", 8, 23, "Name");
  EXPECT_LE(open.size(), 1300u);
  const std::string move = BytesFor(s, kDown, 9, 23, "Street");
  EXPECT_LE(move.size(), 100u);
  // No update ends by resetting the attributes, and no colour change sends both colours when
  // one of them stays.
  for (const std::string* update : {&open, &move}) {
    EXPECT_EQ(update->find("\x1b(B\x1b[m"), std::string::npos);
    EXPECT_EQ(update->find("m\x1b[4"), std::string::npos);
  }
  // The highlight's colours still reach the screen.
  EXPECT_EQ(s.Cell(9, 23).background, 1);
  EXPECT_EQ(s.Cell(8, 23).background, 3);
  s.Send(kEsc);
  ASSERT_TRUE(AtTop(s));
  QuitAndExpectRestored(s, dir);
}

}  // namespace
}  // namespace e2e
