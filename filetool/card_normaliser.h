// An imported card stored as the add command stores a typed one: the field normalising of imports.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "filetool/card.h"
#include "records/address_record.h"

namespace filetool {

struct StoredCard {
  // Nothing when the card was skipped; the messages say why.
  std::optional<records::AddressRecord> record;
  // Every change a field needed, each as "line N: Field: what happened".
  std::vector<std::string> messages;
};

// The record for a card, dated `date`. A card naming no relationship gets `relationForUnnamed`
// ("FRIEND  " or "BUSINESS") or, without one, is skipped.
//
// Text fields keep what the text editor accepts; other characters are replaced or dropped:
// accented Latin letters become their base letter (Æ AE, Œ OE, ß SS, Þ TH, Ĳ IJ), tabs, line
// breaks and other spaces a blank, the underscore and dashes "-", [ { < and ] } > parentheses,
// \ and | "/", anything else is dropped. Then letters a to z are upper-cased, leading blanks
// removed and the text cut to the field's width. Digit fields keep only their digits.
StoredCard StoreCard(const Card& card, std::optional<std::string_view> relationForUnnamed,
                     std::string_view date);

// The relationship a card's text names: "friend" or "business" in any case, alone or among other
// comma-separated categories.
std::optional<std::string_view> RelationNamed(std::string_view text);

}  // namespace filetool
