// The items of the SEARCH menu: each one's caption, editor and the field or relationship it tests.
#include "search/search_items.h"

#include <array>

namespace search {
namespace {

// A fixed table ties a menu number to all that its search needs, and FindSearchItem hands out a
// pointer into it that stays valid for the whole run. The rows for 10 and 11 have no editor, so
// SearchRecords skips the prompt and compares the whole field with their relation word.
constexpr std::array<SearchItem, 8> kItems{{
    {2,
     10,
     3,
     "NAME:                                     ",
     Editor::kText,
     "payee",
     true,
     records::kPayee,
     {}},
    {3, 12, 3, "STREET:                           ", Editor::kText, "address", true, records::kAddress, {}},
    {4, 12, 38, "CITY:               ", Editor::kText, "city", true, records::kCity, {}},
    {5, 12, 60, "ST:   ", Editor::kText, "state", true, records::kState, {}},
    {6, 12, 68, "ZIP:      ", Editor::kDigits, "zip", false, records::kZip, {}},
    {7, 10, 47, "Area Code (   )", Editor::kDigits, "area", false, records::kArea, {}},
    {10, 0, 0, {}, Editor::kNone, {}, false, records::kRelation, records::kFriend},
    {11, 0, 0, {}, Editor::kNone, {}, false, records::kRelation, records::kBusiness},
}};

}  // namespace

const SearchItem* FindSearchItem(int item) {
  for (const SearchItem& entry : kItems) {
    if (entry.item == item) return &entry;
  }
  // Numbers without a row, such as 8, end here.
  return nullptr;
}

}  // namespace search
