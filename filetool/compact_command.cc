// compact: the address file rewritten without its blank records, perhaps sorted.
#include "filetool/compact_command.h"

#include <algorithm>
#include <tuple>
#include <vector>

#include "filetool/diagnostics.h"
#include "filetool/field_rules.h"
#include "filetool/locked_file.h"
#include "filetool/record_scan.h"
#include "filetool/safe_write.h"
#include "records/address_record.h"

namespace filetool {
namespace {

std::string_view SortField(const records::AddressRecord& record, SortKey sort) {
  switch (sort) {
    case SortKey::kCity:
      return record.city;
    case SortKey::kZip:
      return record.zip;
    default:
      return record.payee;
  }
}

}  // namespace

void CompactFile(const std::string& path, SortKey sort, std::ostream& err) {
  const LockedFile file = LockedFile::Open(path, Access::kRewrite);
  const std::string old = file.ReadAll();
  const FileShape shape = ShapeOf(static_cast<std::int64_t>(old.size()));

  std::vector<records::AddressRecord> kept;
  std::int64_t removed = 0;
  for (std::size_t at = 0; at < old.size(); at += records::kRecordLength) {
    // A partial trailing record is kept, padded with blanks, as the program's add would make it.
    const records::AddressRecord record =
        records::DecodeRecord(std::string_view(old).substr(at, records::kRecordLength));
    if (IsBlankRecord(record)) {
      ++removed;
    } else {
      kept.push_back(record);
    }
  }
  if (sort != SortKey::kNone) {
    std::stable_sort(kept.begin(), kept.end(), [sort](const auto& a, const auto& b) {
      return std::tuple(SortField(a, sort), a.payee.view()) < std::tuple(SortField(b, sort), b.payee.view());
    });
  }
  std::string compacted;
  compacted.reserve(kept.size() * records::kRecordLength);
  for (const records::AddressRecord& record : kept) compacted += records::EncodeRecord(record);
  if (compacted == old) {
    Warn(err, path + " is already compact; it was left as it was");
    return;
  }

  if (const std::string warning = ShapeWarning(path, shape); !warning.empty()) {
    Warn(err, warning + (shape.partialBytes > 0 ? "; the partial record is kept, padded with blanks" : ""));
  }
  Warn(err, "record numbers will change: " + std::to_string(kept.size()) + " records kept, " +
                std::to_string(removed) + " blank records removed" +
                (sort == SortKey::kNone ? "" : ", sorted"));
  const std::string backup = path + ".bak";
  ReplaceAtomically(backup, old, file.Mode());
  ReplaceAtomically(path, compacted, file.Mode());
  Warn(err, "the old file is kept as " + backup);
  if (static_cast<std::int64_t>(kept.size()) > kMaxRecords) {
    Warn(err, path + " still holds more than the " + std::to_string(kMaxRecords) +
                  " records the program can open");
  }
}

}  // namespace filetool
