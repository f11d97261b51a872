// The items of the SEARCH menu: each one's caption, editor and the field or relationship it tests.
#include "search/search_items.h"

#include <array>

namespace search {
namespace {

using records::SearchField;

constexpr std::array<SearchItem, 8> kItems{{
    {2, 10, 3, "NAME:                                     ", Editor::kText, "payee", SearchField::kNameField},
    {3, 12, 3, "STREET:                           ", Editor::kText, "address", SearchField::kStreetField},
    {4, 12, 38, "CITY:               ", Editor::kText, "city", SearchField::kCityField},
    {5, 12, 60, "ST:   ", Editor::kText, "state", SearchField::kStateField},
    {6, 12, 68, "ZIP:      ", Editor::kDigits, "zip", SearchField::kZipField},
    {7, 10, 47, "Area Code (   )", Editor::kDigits, "area", SearchField::kAreaField},
    {10, 0, 0, {}, Editor::kNone, {}, SearchField::kFriendRelation},
    {11, 0, 0, {}, Editor::kNone, {}, SearchField::kBusinessRelation},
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
