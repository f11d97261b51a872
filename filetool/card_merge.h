// One card file as its content lines, byte for byte, and a record's change merged into it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "filetool/card_normaliser.h"
#include "filetool/vcard_writer.h"
#include "records/address_record.h"

namespace filetool {

// A property as the file writes it: `raw` spans its folded lines and their line ends.
struct ContentLine {
  std::string_view raw;
  // The property name upper-cased, without its group ("item1.TEL" is TEL).
  std::string name;
};

struct CardText {
  std::vector<ContentLine> lines;           // BEGIN:VCARD to END:VCARD
  std::string uid;                          // empty when the card has none
  VcardVersion version = VcardVersion::k4;  // 3.0 for the cards of version 2.1 and 3.0
};

// The content lines of a file holding exactly one vCard; throws ToolError saying what is wrong
// (not a vCard, more than one card, no END:VCARD, two different UIDs).
CardText SplitCard(std::string_view bytes);

// A card file's record as an import stores it, dated `date` when the card carries none; a card
// naming no relationship gets `relation`. When the bytes make no record, the reader's error (or
// "no card") is the message.
StoredCard StoredCardOf(std::string_view bytes, std::string_view relation, std::string_view date);

// Which TEL and ADR a card that the writer made from the record has (VcardOf).
HeldProperties HeldInRecordCard(const records::AddressRecord& record);

struct MergedCard {
  std::string bytes;
  // The card's TEL and ADR that hold the record's fields now.
  HeldProperties held;
};

// The card after a change of its record from `oldRecord` to `newRecord`: for each part of the
// record that changed (name, address, telephone, relationship, comment, date), the value of the
// property that holds it is rewritten from `recordCard` (the writer's card of `newRecord`), and
// the record number brought up to date; the property keeps its group and its parameters (those
// that said how the old value was encoded aside), an ADR keeps the parts the record has no field
// for, and every other property stays byte for byte. Without `oldRecord` every part counts as
// changed. Of several ADR or TEL the one `held` names is rewritten; without it, the one that gives
// the old record's fields. A part the card has no property for gets the writer's; one the record
// lost takes its property away. Categories other than friend and business are kept.
// `recordCard` is best written in the card's own version.
MergedCard MergeRecordIntoCard(std::string_view card, const std::optional<records::AddressRecord>& oldRecord,
                               const records::AddressRecord& newRecord, std::string_view recordCard,
                               const std::optional<HeldProperties>& held);
// The same without the sync's knowledge of which TEL and ADR the record holds.
std::string MergeRecordIntoCard(std::string_view card, const std::optional<records::AddressRecord>& oldRecord,
                                const records::AddressRecord& newRecord, std::string_view recordCard);

}  // namespace filetool
