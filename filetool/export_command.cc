// export: the records of the address file as vCard or CSV on standard output.
#include "filetool/export_command.h"

#include <optional>
#include <vector>

#include "filetool/card_uid.h"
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
  const std::vector<std::string_view> whole = WholeRecords(bytes);
  // Over every record, whatever is exported, so that a card's UID does not depend on the options;
  // a record the sync knows keeps the UID its card has in the vdir. Without a sync the content
  // UIDs are written straight from the records' hashes (CSV carries none).
  const std::optional<SyncState> state = SyncStateBeside(options.path, err);
  const bool vcard = options.format != CardFormat::kCsv;
  std::vector<std::string> uids;
  std::vector<RecordHash> hashes;
  if (vcard && state) {
    uids = RecordUids(whole, state);
  } else if (vcard) {
    hashes.resize(whole.size());
    HashRecords(whole.data(), whole.size(), hashes.data());
  }
  const std::vector<int> occurrences = OccurrencesOf(whole.data(), hashes.data(), hashes.size());
  char uid[kUidLength];

  // The cards go into one buffer, written out a megabyte at a time: a vCard card is written
  // straight into the room kept at its end, a CSV row appended; its first `used` bytes are the
  // cards not yet written out.
  constexpr std::size_t kFlushAt = std::size_t{1} << 20;
  std::string buffer;
  std::size_t used = 0;
  const auto flush = [&] {
    out.write(buffer.data(), static_cast<std::streamsize>(used));
    used = 0;
    // The room of the vCard cards stays for the next ones.
    if (!vcard) buffer.clear();
  };
  if (vcard) {
    buffer.resize(kFlushAt + VcardWriter::MostBytes({}));
  } else {
    buffer.reserve(kFlushAt + 4096);
  }
  VcardWriter writer(options.format == CardFormat::kVcard3 ? VcardVersion::k3 : VcardVersion::k4);
  std::string scratch;
  if (!vcard) {
    buffer.append(CsvHeader());
    used = buffer.size();
  }
  std::vector<std::int64_t> blank;
  records::AddressRecord record;
  for (std::size_t i = 0; i < whole.size(); ++i) {
    const auto number = static_cast<std::int64_t>(i + 1);
    records::DecodeRecordInto(whole[i], record);
    if (options.relation && record.relation.view() != *options.relation) continue;
    if (IsBlankRecord(record)) {
      blank.push_back(number);
      continue;
    }
    std::string_view recordUid;
    if (!hashes.empty()) {
      WriteUid(whole[i], hashes[i], occurrences[i], uid);
      recordUid = std::string_view(uid, kUidLength);
    } else if (!uids.empty()) {
      recordUid = uids[i];
    }
    if (vcard) {
      const std::size_t room = VcardWriter::MostBytes(recordUid);
      if (buffer.size() - used < room) {
        flush();
        if (buffer.size() < room) buffer.resize(room);
      }
      used = static_cast<std::size_t>(writer.Write(buffer.data() + used, record, number, recordUid) -
                                      buffer.data());
    } else {
      AppendCsvRow(buffer, record, options.safeCsv, scratch);
      used = buffer.size();
    }
    if (used >= kFlushAt) flush();
  }
  flush();
  out.flush();
  if (!out) throw ToolError("standard output: the cards could not be written");
  if (!blank.empty()) Warn(err, BlankRecordsWarning(blank));
  if (const std::string warning = ShapeWarning(options.path, shape); !warning.empty()) {
    Warn(err, warning + (shape.partialBytes > 0 ? "; the partial record was not exported" : ""));
  }
}

}  // namespace filetool
