// import: cards from standard input appended to the address file, all of them or none.
#pragma once

#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "filetool/card.h"

namespace filetool {

struct ImportOptions {
  CardFormat format = CardFormat::kVcard;
  // "FRIEND  " or "BUSINESS" for the cards that name no relationship; without it they are friends,
  // and the report counts them.
  std::optional<std::string_view> relation;
  std::string path = "address.dat";
  // The date of a new record whose card carries none (a vCard REV, a CSV Date), MM-DD-YYYY.
  std::string date;
  // Leave out the reports of what a card held that the record has no field for.
  bool quiet = false;
};

// Reads every card first, then puts the records after the file's own, under its lock, by a new copy
// renamed into place. A broken input, a full file, a failed write or a kill at any instant leaves
// the file exactly as it was; otherwise it holds every card that makes a record. False when the
// input held cards and none of them did.
bool ImportCards(const ImportOptions& options, std::istream& in, std::ostream& err);

}  // namespace filetool
