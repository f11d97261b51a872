// find: the cards whose field holds a text, by the SEARCH menu's rule, as lines or vCards.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace filetool {

// The fields find looks in: the SEARCH menu's, and the telephone, whose digits are matched
// whatever punctuation was typed.
enum class FindField { kName, kStreet, kCity, kState, kZip, kArea, kRelation, kPhone };

// One line a card (its record number and the eleven fields, tab-separated), or vCard 4.0.
enum class FindFormat { kTsv, kVcard };

struct FindOptions {
  FindField field = FindField::kName;
  FindFormat format = FindFormat::kTsv;
  // The text looked for, in UTF-8; for kRelation friend or business, in any case.
  std::string text;
  std::string path = "address.dat";
};

// The field or the format a word of the command line names, in any case; nothing for others.
std::optional<FindField> FindFieldNamed(std::string_view word);
std::optional<FindFormat> FindFormatNamed(std::string_view word);

// What makes the text no text to look for in the field, for a usage message (a relation that is
// neither friend nor business, a phone without a digit); empty when it is one.
std::string FindTextFault(const FindOptions& options);

// The digits a telephone text is looked for by: every digit typed, whatever stands between
// them, and of eleven digits the first 1 (the country code) left out, as a card holds ten at most.
std::string TelephoneDigitsOf(std::string_view typed);

// Writes the cards that match (for a text FindTextFault passes) in record order, under the
// address file's shared lock; blank records (every text field blank: deleted cards) are left
// out, as export leaves them out, and so is a partial trailing record, with a warning. A vCard
// carries the UID the export gives it. Returns whether any card matched.
bool FindCards(const FindOptions& options, std::ostream& out, std::ostream& err);

}  // namespace filetool
