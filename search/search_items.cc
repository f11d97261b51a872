// The items of the SEARCH menu: each one's caption, editor and the field or relationship it tests.
#include "search/search_items.h"

#include <array>

namespace search {
namespace {

using records::AddressRecord;

constexpr std::array<SearchItem, 8> kItems{{
    {2, 10, 3, "NAME:                                     ", Editor::kText, "payee", true,
     [](const AddressRecord& r) { return r.payee.view(); }, {}},
    {3, 12, 3, "STREET:                           ", Editor::kText, "address", true,
     [](const AddressRecord& r) { return r.address.view(); }, {}},
    {4, 12, 38, "CITY:               ", Editor::kText, "city", true,
     [](const AddressRecord& r) { return r.city.view(); }, {}},
    {5, 12, 60, "ST:   ", Editor::kText, "state", true,
     [](const AddressRecord& r) { return r.state.view(); }, {}},
    {6, 12, 68, "ZIP:      ", Editor::kDigits, "zip", false,
     [](const AddressRecord& r) { return r.zip.view(); }, {}},
    {7, 10, 47, "Area Code (   )", Editor::kDigits, "area", false,
     [](const AddressRecord& r) { return r.area.view(); }, {}},
    {10, 0, 0, {}, Editor::kNone, {}, false,
     [](const AddressRecord& r) { return r.relation.view(); }, records::kFriend},
    {11, 0, 0, {}, Editor::kNone, {}, false,
     [](const AddressRecord& r) { return r.relation.view(); }, records::kBusiness},
}};

}  // namespace

const SearchItem* FindSearchItem(int item) {
  for (const SearchItem& entry : kItems) {
    if (entry.item == item) return &entry;
  }
  return nullptr;
}

}  // namespace search
