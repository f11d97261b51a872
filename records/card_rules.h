// The card rules: how many records the file holds and what each field of a card may take, for
// the program's editors and for maplecards-file alike.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace records {

// recordCount is a 16-bit signed count: the file holds at most this many records.
inline constexpr std::int32_t kMaxRecords = 32767;

// recordCount for a file of that length: length / 174 rounded to the nearest whole number,
// halves to the even neighbour, so a partial last record may or may not count.
std::int64_t CountRecords(std::int64_t fileLength);
// The whole records and a partial last one: an add appends after all of them, never over one.
std::int64_t HeldRecords(std::int64_t fileLength);

// The punctuation the text editor takes besides letters, digits and the blank.
inline constexpr std::string_view kCardPunctuation = ";,.?()!@#$%&*-+=/:";

// Inline: the export checks every card's date with it.
constexpr bool IsDigitCharacter(char c) { return c >= '0' && c <= '9'; }
// The characters the text editor lets the user type: letters, digits, the blank and
// kCardPunctuation, as a table made once from that rule.
inline constexpr std::array<bool, 256> kTextCharacters = [] {
  std::array<bool, 256> text{};
  for (int b = 0; b < 256; ++b) {
    const char c = static_cast<char>(b);
    text[b] = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || IsDigitCharacter(c) || c == ' ' ||
              kCardPunctuation.find(c) != std::string_view::npos;
  }
  return text;
}();
// Inline: an import tests every byte of every text with it.
inline bool IsTextCharacter(char c) { return kTextCharacters[static_cast<unsigned char>(c)]; }
// A digit field as the digit editor leaves it: digits from the left, then blanks.
bool IsDigitsValue(std::string_view field);

// What an area code that was not given in full is stored as.
inline constexpr std::string_view kUnknownArea = "XXX";
// Whether typed digits are an area code: three of them, not all zero. Anything less is stored as
// kUnknownArea.
bool IsAreaCode(std::string_view digits);

// Whether the text is a date as an add stores it (MM-DD-YYYY, platform::DateText) naming a
// real calendar day.
bool IsDateText(std::string_view text);

}  // namespace records
