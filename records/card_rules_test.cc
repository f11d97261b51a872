// The card rules: the record count of a file, and what a field may hold.
#include "records/card_rules.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>

namespace records {
namespace {

// Checks the record counts at the lengths where rounding changes, then the field rules with
// accepted and refused values side by side. Each table row is traced by its input, so a failure
// names the case. The digit, area code and date checks take whole values, while the text check
// goes character by character.
TEST(CountRecordsTest, RoundsToTheNearestWithTiesToEven) {
  const struct {
    std::int64_t length;
    std::int64_t count;
  } kCases[] = {
      {0, 0},
      {86, 0},
      {87, 0},
      {88, 1},
      {174, 1},
      {174 + 86, 1},
      {174 + 87, 2},
      {174 + 88, 2},
      {348, 2},
      {348 + 86, 2},
      {348 + 87, 2},
      {348 + 88, 3},
      {174 * 500, 500},
      {174 * 32767, 32767},
      {174 * 32768, 32768},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.length);
    EXPECT_EQ(CountRecords(c.length), c.count);
  }
}

// One byte past a record boundary already adds a record, and one byte short of it takes none away.
TEST(HeldRecordsTest, CountsAPartialLastRecordWhole) {
  const struct {
    std::int64_t length;
    std::int64_t held;
  } kCases[] = {{0, 0}, {1, 1}, {173, 1}, {174, 1}, {175, 2}, {174 * 32767, 32767}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.length);
    EXPECT_EQ(HeldRecords(c.length), c.held);
  }
}

TEST(FieldRulesTest, TextTakesLettersDigitsTheBlankAndTheCardPunctuationOnly) {
  for (const char c : std::string_view("aZ09 ;,.?()!@#$%&*-+=/:")) EXPECT_TRUE(IsTextCharacter(c)) << c;
  // The list begins with a NUL, so its length comes from sizeof, less the closing NUL; a plain
  // conversion to string_view would end at once and test nothing.
  constexpr char kRefused[] = "\0\t_\"'[]{}<>|\\~`^\x7f\x80\xff";
  for (const char c : std::string_view(kRefused, sizeof kRefused - 1)) {
    // Going through unsigned char prints a high byte as 128 or 255 rather than as a negative
    // number.
    EXPECT_FALSE(IsTextCharacter(c)) << static_cast<int>(static_cast<unsigned char>(c));
  }
}

// Blanks may only follow the digits: a blank before or between them fails, yet an entirely blank
// field passes.
TEST(FieldRulesTest, DigitValuesRunFromTheLeftThenBlanks) {
  const struct {
    std::string_view field;
    bool digits;
  } kCases[] = {{"06062", true},  {"12   ", true},  {"     ", true},
                {" 12  ", false}, {"1 2  ", false}, {"12X  ", false}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.field);
    EXPECT_EQ(IsDigitsValue(c.field), c.digits);
  }
}

// Leading zeros are fine as long as one digit is not zero, so 001 passes and 000 does not.
TEST(FieldRulesTest, AnAreaCodeIsThreeDigitsNotAllZero) {
  for (const std::string_view digits : {"212", "001", "100"}) EXPECT_TRUE(IsAreaCode(digits)) << digits;
  for (const std::string_view digits : {"", "21", "000", "2125"}) EXPECT_FALSE(IsAreaCode(digits)) << digits;
  EXPECT_FALSE(IsAreaCode(kUnknownArea));
}

// 1900 divides by 100 but not by 400 and has no February 29, whereas 2000 has one.
TEST(FieldRulesTest, ADateIsMonthDayYearOfARealDay) {
  const struct {
    std::string_view text;
    bool date;
  } kCases[] = {
      {"03-03-1995", true},  {"02-29-2024", true},  {"02-29-1900", false}, {"02-29-2000", true},
      {"02-30-1995", false}, {"13-01-1995", false}, {"00-10-1995", false}, {"12-31-9999", true},
      {"1995-03-03", false}, {"03/03/1995", false}, {"3-3-1995  ", false}, {"          ", false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(IsDateText(c.text), c.date);
  }
}

}  // namespace
}  // namespace records
