// The items of the SEARCH menu: each one's caption, editor and the field or relationship it tests.
#pragma once

#include <string_view>

#include "search/scan_records.h"

namespace search {

enum class Editor { kNone, kText, kDigits };

struct SearchItem {
  int item;
  // Where the caption stands (row, column) and its text, written in bright white on blue.
  int row;
  int column;
  std::string_view caption;
  Editor editor;
  std::string_view key;
  // Text fields are stored upper-cased without leading blanks, so their search text is too.
  bool normalised;
  records::FieldLayout field;
  // The relationship items compare the whole field with this word instead of asking for a text.
  std::string_view relation;
};

// The item of the SEARCH menu with this number, or nullptr when it is no search.
const SearchItem* FindSearchItem(int item);

}  // namespace search
