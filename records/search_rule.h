// The search rule that the SEARCH menu and maplecards-file find share: which field a search
// tests, the search text made of what was typed, and the test of one record.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "records/address_record.h"

namespace records {

// The fields a search can test; Friend and Business test the relationship for their word.
enum class SearchField {
  kNameField,
  kStreetField,
  kCityField,
  kStateField,
  kZipField,
  kAreaField,
  kFriendRelation,
  kBusinessRelation,
};

// What each record is tested for: its field contains the text at any position (trailing blanks
// of the field included, case-sensitive), or, for a relationship, equals it.
struct RecordTest {
  FieldLayout field;
  std::string text;
  bool wholeField = false;
};

// The test of a search of that field for what was typed. Name, street, city and state are
// stored upper-cased without leading blanks, so their text is made so too (StoredText) and
// they find a record whatever case was typed; zip and area code take the text as typed. Friend
// and Business take no text.
RecordTest SearchTest(SearchField field, std::string_view typed);

namespace search_rule_detail {

// Whether the text stands at `at` in the field (its first byte already found there).
inline bool RestAt(const char* field, std::size_t at, std::string_view text) {
  return std::memcmp(field + at + 1, text.data() + 1, text.size() - 1) == 0;
}

// Whether the field holds the text at any position; the empty text is everywhere. Eight places
// are looked at in one step for the text's first byte (a scan tests every record of the file,
// and a byte at a time cost it as much as reading the file). Inline, so that the scan's loop
// keeps it in place of a call for each record.
inline bool Contains(const char* field, std::size_t width, std::string_view text) {
  if (text.empty()) return true;
  if (text.size() > width) return false;
  const std::size_t places = width - text.size() + 1;
  const auto first = static_cast<unsigned char>(text.front());
  std::size_t at = 0;
  if constexpr (std::endian::native == std::endian::little) {
    constexpr std::uint64_t kOnes = 0x0101010101010101;
    constexpr std::uint64_t kHighs = 0x8080808080808080;
    for (; at < places && at + 8 <= width; at += 8) {
      std::uint64_t word;
      std::memcpy(&word, field + at, sizeof word);
      const std::uint64_t equal = word ^ (kOnes * first);
      // A high bit for every byte that is the first one (and perhaps for some above it).
      for (std::uint64_t found = (equal - kOnes) & ~equal & kHighs; found != 0; found &= found - 1) {
        const std::size_t place = at + static_cast<std::size_t>(std::countr_zero(found)) / 8;
        if (place < places && static_cast<unsigned char>(field[place]) == first &&
            RestAt(field, place, text)) {
          return true;
        }
      }
    }
  }
  for (; at < places; ++at) {
    if (static_cast<unsigned char>(field[at]) == first && RestAt(field, at, text)) return true;
  }
  return false;
}

}  // namespace search_rule_detail

// The test of the record whose kRecordLength stored bytes start at `record`.
inline bool MatchesAt(const RecordTest& test, const char* record) {
  const char* field = record + test.field.offset;
  if (test.wholeField) {
    return test.text.size() == test.field.width &&
           std::memcmp(field, test.text.data(), test.text.size()) == 0;
  }
  return search_rule_detail::Contains(field, test.field.width, test.text);
}

// `record` is the record's stored form, all kRecordLength bytes of it.
inline bool Matches(const RecordTest& test, std::string_view record) {
  return MatchesAt(test, record.data());
}

}  // namespace records
