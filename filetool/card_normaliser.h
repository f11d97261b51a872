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
  // The card's TEL and ADR that the record took.
  HeldProperties held;
  // Whether the card named friend or business (else it took `relationForUnnamed`).
  bool relationNamed = false;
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
// telephone number as its name, and without either is skipped.
//
// Of the card's addresses the record takes the preferred one, else the one whose type fits the
// relationship (home for a friend, work for a business card), else the first; its country is
// named as not stored. A postal code that is no ZIP code (five digits at most, or a ZIP+4) goes to
// the comment, never cut down to its digits. Of its numbers the record takes, in the order
// preferred, fitting, mobile, any (fax and pager last), the first it can hold exactly, else the
// first it holds with a change; only when every one is another country's than the North American
// ones does the number go to the comment, not into the telephone fields.
StoredCard StoreCard(const Card& card, std::optional<std::string_view> relationForUnnamed,
                     std::string_view date);

// Text as a text field stores it (what the text editor takes, upper-cased, no leading blanks),
// before it is cut to the field's width.
std::string TextAsStored(std::string_view utf8);

// The relationship a card's text names: "friend" or "business" in any case, alone or among other
// comma-separated categories.
std::optional<std::string_view> RelationNamed(std::string_view text);

}  // namespace filetool
