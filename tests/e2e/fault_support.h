// What the fault and hostile-input tests share: wrapped runs, records, the walks to a command, the fatal
// report.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "tests/e2e/e2e_support.h"

namespace e2e {

inline constexpr std::string_view kHitAnyKey = "Hit any key to return to system";
inline constexpr std::size_t kRecordBytes = 174;
// The uid and gid of "nobody": root ignores file permissions, so those cases run the program as this.
inline constexpr int kNobody = 65534;

inline std::string CurrentTestName() {
  return ::testing::UnitTest::GetInstance()->current_test_info()->name();
}

// ProgramOptions with a command put in front of the program (setpriv, prlimit, a script), keeping
// the wrapper's records of the terminal settings and the exit code.
inline SessionOptions WrappedOptions(const std::string& dir, std::string_view wrapper,
                                     std::vector<std::string> env = {}) {
  SessionOptions options = ProgramOptions(dir, {}, std::move(env));
  std::string& script = options.argv[2];
  const std::string program = "\"$0\" \"$@\"";
  script.replace(script.find(program), program.size(), std::string(wrapper) + " " + program);
  return options;
}

// One record as the program stores it: the name, telephone (860) 555-1234, a friend.
inline std::string Record(std::string_view name) {
  std::string record(kRecordBytes, ' ');
  record.replace(0, name.size(), name);
  record.replace(81, 10, "8605551234");
  record.replace(91, 8, "FRIEND  ");
  record.replace(164, 10, "01-02-2024");
  return record;
}

// Records named CARD 1, CARD 2 ...
inline std::string Records(int count) {
  std::string bytes;
  for (int i = 1; i <= count; ++i) bytes += Record("CARD " + std::to_string(i));
  return bytes;
}

// Waits for the text at the place; on failure says what was awaited and shows the screen.
inline ::testing::AssertionResult Shows(PtySession& s, int row, int column, std::string_view text,
                                        std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
  if (s.WaitForText(row, column, text, timeout)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "waiting for \"" << text << "\" at " << row << "," << column << "\n"
                                       << s.Dump();
}

// ADDRESS, Enter New Address: the empty add card.
inline ::testing::AssertionResult OpenAddCard(PtySession& s) {
  s.Send("a");
  if (auto r = Shows(s, 7, 12, "Enter New Address"); !r) return r;
  s.Send("e");
  return Shows(s, 8, 30, "   ADD NEW ADDRESS   ");
}

// Types every field of the card on screen and answers friend, up to the question "OK? Y/N".
inline ::testing::AssertionResult TypeCard(PtySession& s, std::string_view name) {
  s.Send(std::string(name) + "\r8605550000" + "1 main st\rhartford\rct06101no comment\r");
  if (auto r = Shows(s, 22, 35, "F or B?"); !r) return r;
  s.Send("f");
  return Shows(s, 22, 35, "OK? Y/N");
}

// The record that TypeCard's card is stored as, saved today.
inline std::string TypedRecord(std::string_view name) {
  std::string record(kRecordBytes, ' ');
  for (std::size_t i = 0; i < name.size(); ++i) record[i] = static_cast<char>(std::toupper(name[i]));
  record.replace(35, 9, "1 MAIN ST");
  record.replace(60, 8, "HARTFORD");
  record.replace(74, 17, "CT061018605550000");
  record.replace(91, 8, "FRIEND  ");
  record.replace(99, 10, "NO COMMENT");
  record.replace(164, 10, TodayText());
  return record;
}

// ADDRESS, Edit Record: record n on the edit card.
inline ::testing::AssertionResult OpenEditCard(PtySession& s, int n) {
  s.Send("a");
  if (auto r = Shows(s, 7, 12, "Enter New Address"); !r) return r;
  s.Send("d");
  if (auto r = Shows(s, 12, 29, "RECORD #:"); !r) return r;
  s.Send(std::to_string(n) + "\r");
  return Shows(s, 8, 30, "   RECORD EDITOR    ");
}

// SEARCH, Name with a blank, which finds every card.
inline ::testing::AssertionResult SearchEveryCard(PtySession& s) {
  s.Send("s");
  if (auto r = Shows(s, 8, 23, "Name"); !r) return r;
  s.Send("n");
  if (auto r = Shows(s, 10, 3, "NAME:"); !r) return r;
  s.Send(" \r");
  return ::testing::AssertionSuccess();
}

// Waits until a command has ended and the base screen is back: the bar, and blank rows below it.
inline ::testing::AssertionResult AtTop(PtySession& s) {
  const bool top = s.WaitUntil([&] {
    if (s.Row(5) != kMenuBar) return false;
    for (int row = 6; row <= 23; ++row) {
      if (s.Row(row) != std::string(80, ' ')) return false;
    }
    return true;
  });
  if (top) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "waiting for the base screen\n" << s.Dump();
}

// Every row but the last, joined without line ends, so that a report that wraps reads as one text.
inline std::string ScreenText(const PtySession& s) {
  std::string text;
  for (int row = 1; row < 25; ++row) text += s.Row(row);
  return text;
}

// The program left the terminal as it found it and ended with `code`.
inline void ExpectEndedAndRestored(PtySession& s, const std::string& dir, int code) {
  ASSERT_TRUE(s.WaitExit().has_value()) << s.Dump();
  EXPECT_EQ(RecordedExitCode(dir), code);
  EXPECT_TRUE(SttyRestored(dir));
  EXPECT_FALSE(s.AltScreen());
  EXPECT_TRUE(s.CursorVisible());
  EXPECT_EQ(s.MouseMode(), 0);
}

// QUIT, Exit: exit code 0 and the terminal as it was.
inline void QuitAndExpectRestored(PtySession& s, const std::string& dir) {
  s.Send("q");
  ASSERT_TRUE(Shows(s, 7, 72, "Exit"));
  s.Send("x");
  ExpectEndedAndRestored(s, dir, 0);
}

// The fatal report naming the error, then, after a key, the restored terminal and exit code 1.
inline void ExpectFatalReport(PtySession& s, const std::string& dir, std::string_view words) {
  ASSERT_TRUE(Shows(s, 25, 1, kHitAnyKey));
  EXPECT_NE(ScreenText(s).find(words), std::string::npos) << "the report names \"" << words << "\"\n"
                                                          << s.Dump();
  s.Send("x");
  ExpectEndedAndRestored(s, dir, 1);
}

}  // namespace e2e
