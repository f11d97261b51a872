// The SEARCH command: asks for a text, scans address.dat for it and browses the hits.
#include "search/search_records.h"

#include <optional>
#include <string>

#include "platform/attribute.h"
#include "records/field_editors.h"
#include "records/search_rule.h"
#include "search/browse_hits.h"
#include "search/scan_records.h"
#include "search/search_items.h"

namespace search {

using enum platform::Colour;

namespace {

// Asks for the search text with the item's editor at its card place and returns it as typed;
// nothing when the user left with Esc or entered nothing.
std::optional<std::string> AskSearchText(console::Console& console, records::RecordState& state,
                                         const SearchItem& item) {
  console.SetColour(kBrightWhite, kBlue);
  console.MoveCursor(item.row, item.column);
  console.WriteLine(item.caption);
  std::string text;
  if (item.editor == Editor::kText) {
    records::EditTextField(console, text, item.key, state.fieldStatus);
  } else {
    // The area-code editor keeps a short or zero entry as typed when it is told "area".
    if (item.key == "area") state.fieldStatus = "area";
    records::EditDigitsField(console, text, item.key, state.fieldStatus);
  }
  if (state.fieldStatus == "on") {
    state.fieldStatus = "off";
    return std::nullopt;
  }
  if (text.empty()) return std::nullopt;
  return text;
}

}  // namespace

void SearchRecords(console::Console& console, records::RecordState& state, SearchState& hits,
                   modem::ModemState& modem, int item) {
  const SearchItem* searchItem = FindSearchItem(item);
  if (searchItem == nullptr) return;
  std::optional<std::string> typed;
  if (searchItem->editor != Editor::kNone) {
    typed = AskSearchText(console, state, *searchItem);
    if (!typed) return;
  }
  const records::RecordTest test = records::SearchTest(searchItem->field, typed.value_or(""));
  if (typed) {
    // Every field search shows its text at the name field's place, in the editor's colours.
    console.MoveCursor(10, 9);
    console.WriteLine(test.text);
  }

  console.SetColour(Blinking(kLightGreen), kBlack);
  console.MoveCursor(10, 48);
  console.WriteLine("SEARCHING..");
  ScanRecords(console, state, hits, test);
  console.MoveCursor(1, 1);
  console.SetCursorShape(0, 0, 0);

  records::OpenAddressFile(state, records::Access::kRead);
  BrowseHits(console, state, hits, modem);
}

}  // namespace search
