// The items of the SEARCH menu: each one's caption, editor and the field or relationship it tests.
#pragma once

#include <string_view>

#include "records/search_rule.h"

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
  // The field tested and how the typed text becomes the search text; the relationship items
  // ask for no text.
  records::SearchField field;
};

// The item of the SEARCH menu with this number, or nullptr when it is no search.
const SearchItem* FindSearchItem(int item);

}  // namespace search
