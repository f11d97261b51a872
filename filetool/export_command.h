// export: the records of the address file as vCard or CSV on standard output.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "filetool/card.h"

namespace filetool {

struct ExportOptions {
  CardFormat format = CardFormat::kVcard;
  // "FRIEND  " or "BUSINESS": only records of that relationship; nothing: every record.
  std::optional<std::string_view> relation;
  std::string path = "address.dat";
  // CSV values that a spreadsheet would take for a formula get a leading apostrophe.
  bool safeCsv = false;
};

// Writes the whole records in record order; a partial trailing record is left out with a warning.
void ExportRecords(const ExportOptions& options, std::ostream& out, std::ostream& err);

}  // namespace filetool
