// The card rules: how many records the file holds and what each field of a card may take.
#include "records/card_rules.h"

#include <algorithm>
#include <chrono>

#include "records/address_record.h"

namespace records {
namespace {

// Turns file lengths into record counts and decides whether a text fits a card field. The two
// counts treat a partial last record differently: 175 bytes count as one record but hold two. The
// field checks keep no state and only answer yes or no, leaving the caller to act on a refusal.
constexpr auto kLength = static_cast<std::int64_t>(kRecordLength);

}  // namespace

std::int64_t CountRecords(std::int64_t fileLength) {
  const std::int64_t whole = fileLength / kLength;
  const std::int64_t rest = fileLength % kLength;
  const std::int64_t half = kLength / 2;
  // At exactly half a record the parity of the whole ones decides: 261 bytes are 1 and a rest of
  // 87, giving 2, while 435 are 2 and a rest of 87, staying 2.
  return rest > half || (rest == half && whole % 2 == 1) ? whole + 1 : whole;
}

// Adding 173 before dividing rounds up: 175 gives 348 / 174 = 2, and 0 stays 0.
std::int64_t HeldRecords(std::int64_t fileLength) { return (fileLength + kLength - 1) / kLength; }

bool IsDigitsValue(std::string_view field) {
  // A field of digits alone finds no other character; min turns that npos into the length, so the
  // search for non-blanks starts at the end and finds nothing.
  const std::size_t digits = std::min(field.find_first_not_of("0123456789"), field.size());
  return field.find_first_not_of(' ', digits) == std::string_view::npos;
}

bool IsAreaCode(std::string_view digits) {
  return digits.size() == 3 && std::all_of(digits.begin(), digits.end(), IsDigitCharacter) &&
         digits.find_first_not_of('0') != std::string_view::npos;
}

bool IsDateText(std::string_view text) {
  // The length is tested first because the fixed positions read here and below all rely on ten
  // characters.
  if (text.size() != 10 || text[2] != '-' || text[5] != '-') return false;
  // Checked and read in one pass, which the compiler unrolls: the export checks every card's date.
  const auto number = [&](std::size_t from, std::size_t count, int& value) {
    value = 0;
    for (std::size_t i = from; i < from + count; ++i) {
      if (!IsDigitCharacter(text[i])) return false;
      value = value * 10 + (text[i] - '0');
    }
    return true;
  };
  int month = 0;
  int day = 0;
  int year = 0;
  if (!number(0, 2, month) || !number(3, 2, day) || !number(6, 4, year)) return false;
  const std::chrono::year_month_day date{std::chrono::year{year},
                                         std::chrono::month{static_cast<unsigned>(month)},
                                         std::chrono::day{static_cast<unsigned>(day)}};
  // Digits alone still allow month 13 or February 30; the calendar check refuses those, leap years
  // included.
  return date.ok();
}

}  // namespace records
