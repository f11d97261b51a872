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
  // What the card held that the record has no field for, as one message; empty when nothing.
  std::string unstored;
};

// The record for a card, dated with the card's own date or else `date`. A card naming no
// relationship gets `relationForUnnamed` ("FRIEND  " or "BUSINESS") or, without one, is skipped.
//
// Text fields keep what the text editor accepts; other characters are replaced or dropped:
// accented Latin letters become their base letter (Æ AE, Œ OE, ß SS, Þ TH, Ĳ IJ), Cyrillic and
// Greek letters are transliterated, tabs, line breaks and other spaces become a blank, the
// underscore and dashes "-", [ { < and ] } > parentheses, \ and | "/", anything else is dropped.
// Then letters a to z are upper-cased, leading blanks removed and the text cut to the field's
// width. Digit fields keep only their digits. A name that leaves nothing takes the organisation,
// or the card is skipped. A card that would still make a blank record (no name, street, city,
// state or comment: a record that reads as deleted) takes its e-mail address or else its
// telephone number as its name, and without either is skipped. A number of another country than the North
// American ones goes to the comment, not into the telephone fields.
StoredCard StoreCard(const Card& card, std::optional<std::string_view> relationForUnnamed,
                     std::string_view date);

// The relationship a card's text names: "friend" or "business" in any case, alone or among other
// comma-separated categories.
std::optional<std::string_view> RelationNamed(std::string_view text);

}  // namespace filetool
