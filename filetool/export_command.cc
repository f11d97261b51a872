// export: the records of the address file as vCard or CSV on standard output.
#include "filetool/export_command.h"

#include <vector>

#include "filetool/csv_writer.h"
#include "filetool/diagnostics.h"
#include "filetool/field_rules.h"
#include "filetool/locked_file.h"
#include "filetool/record_scan.h"
#include "filetool/sync_command.h"
#include "filetool/vcard_writer.h"
#include "records/address_record.h"

namespace filetool {
namespace {

constexpr std::size_t kNumbersShown = 10;

// "2 blank records (every text field blank) were not exported: 3, 7".
std::string BlankRecordsWarning(const std::vector<std::int64_t>& numbers) {
  std::string list;
  for (std::size_t i = 0; i < numbers.size() && i < kNumbersShown; ++i) {
    list += (i == 0 ? "" : ", ") + std::to_string(numbers[i]);
  }
  if (numbers.size() > kNumbersShown) list += ", ...";
  const bool one = numbers.size() == 1;
  return std::to_string(numbers.size()) + (one ? " blank record" : " blank records") +
         " (every text field blank) " + (one ? "was" : "were") + " not exported: " + list;
}

}  // namespace

void ExportRecords(const ExportOptions& options, std::ostream& out, std::ostream& err) {
  const LockedFile file = LockedFile::Open(options.path, Access::kRead);
  const std::string bytes = file.ReadAll();
  const FileShape shape = ShapeOf(static_cast<std::int64_t>(bytes.size()));
  std::vector<std::string_view> whole;
  for (std::size_t at = 0; at + records::kRecordLength <= bytes.size(); at += records::kRecordLength) {
    whole.push_back(std::string_view(bytes).substr(at, records::kRecordLength));
  }
  // Over every record, whatever is exported, so that a card's UID does not depend on the options;
  // a record the sync knows keeps the UID its card has in the vdir.
  const std::vector<std::string> uids = RecordUids(whole, SyncStateBeside(options.path, err));

  if (options.format == CardFormat::kCsv) out << CsvHeader();
  std::vector<std::int64_t> blank;
  for (std::size_t i = 0; i < whole.size(); ++i) {
    const auto number = static_cast<std::int64_t>(i + 1);
    const records::AddressRecord record = records::DecodeRecord(whole[i]);
    if (options.relation && record.relation.view() != *options.relation) continue;
    if (IsBlankRecord(record)) {
      blank.push_back(number);
      continue;
    }
    switch (options.format) {
      case CardFormat::kCsv:
        out << CsvRowOf(record, options.safeCsv);
        break;
      case CardFormat::kVcard3:
        out << VcardOf(record, number, uids[i], VcardVersion::k3);
        break;
      case CardFormat::kVcard:
        out << VcardOf(record, number, uids[i], VcardVersion::k4);
        break;
    }
  }
  out.flush();
  if (!out) throw ToolError("standard output: the cards could not be written");
  if (!blank.empty()) Warn(err, BlankRecordsWarning(blank));
  if (const std::string warning = ShapeWarning(options.path, shape); !warning.empty()) {
    Warn(err, warning + (shape.partialBytes > 0 ? "; the partial record was not exported" : ""));
  }
}

}  // namespace filetool
