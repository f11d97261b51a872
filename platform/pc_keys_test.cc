// Tests of the key values and Alt-letter scan codes that the browse and the decoder take from pc_keys.h.
#include "platform/pc_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace platform {
namespace {

TEST(KeyValueTest, IsTheFirstCodePlus256TimesTheSecond) {
  const struct {
    std::string keystroke;
    int value;
  } kCases[] = {
      {"", 0},
      {"\x1b", 27},
      {"a", 97},
      {std::string{'\0', 68}, 17408},                      // F10
      {std::string{'\0', static_cast<char>(134)}, 34304},  // F12: the scan code is not a signed byte
      {"\xe9", 233},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(KeyValue(c.keystroke), c.value);
  }
  EXPECT_EQ(KeyValue(Scan::kF10), 17408);
  EXPECT_EQ(KeyValue(Scan::kF12), KeyValue(ExtendedKey(Scan::kF12)));
}

TEST(AltLetterScanTest, TakesEitherCaseAndOnlyLetters) {
  EXPECT_EQ(AltLetterScan('q'), Scan::kAltQ);
  EXPECT_EQ(AltLetterScan('Q'), Scan::kAltQ);
  EXPECT_EQ(AltLetterScan('z'), Scan::kAltZ);
  for (char c : std::string_view("@[`{0 \x7f")) {
    SCOPED_TRACE(static_cast<int>(c));
    EXPECT_FALSE(AltLetterScan(c).has_value());
  }
}

}  // namespace
}  // namespace platform
