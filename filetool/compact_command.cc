// compact: the address file rewritten without its blank records, perhaps sorted.
#include "filetool/compact_command.h"

#include <algorithm>
#include <numeric>
#include <tuple>
#include <vector>

#include "filetool/diagnostics.h"
#include "filetool/field_rules.h"
#include "filetool/locked_rewrite.h"
#include "filetool/record_scan.h"
#include "filetool/safe_write.h"
#include "filetool/sync_state.h"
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

// The records kept, sorted if asked; `newNumberOf` gets the new number of each old record, 0 for
// a dropped blank one.
std::string Compacted(std::string_view old, SortKey sort, std::vector<std::int64_t>& newNumberOf) {
  std::vector<records::AddressRecord> records;
  std::vector<std::size_t> oldIndex;
  newNumberOf.clear();
  for (std::size_t at = 0; at < old.size(); at += records::kRecordLength) {
    // A partial trailing record is kept, padded with blanks, as the program's add would make it.
    const records::AddressRecord record = records::DecodeRecord(old.substr(at, records::kRecordLength));
    if (!IsBlankRecord(record)) {
      records.push_back(record);
      oldIndex.push_back(newNumberOf.size());
    }
    newNumberOf.push_back(0);
  }
  std::vector<std::size_t> order(records.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  if (sort != SortKey::kNone) {
    std::stable_sort(order.begin(), order.end(), [&](std::size_t i, std::size_t j) {
      const records::AddressRecord& a = records[i];
      const records::AddressRecord& b = records[j];
      return std::tuple(SortField(a, sort), a.payee.view()) < std::tuple(SortField(b, sort), b.payee.view());
    });
  }
  std::string compacted;
  compacted.reserve(records.size() * records::kRecordLength);
  for (std::size_t k = 0; k < order.size(); ++k) {
    compacted += records::EncodeRecord(records[order[k]]);
    newNumberOf[oldIndex[order[k]]] = static_cast<std::int64_t>(k) + 1;
  }
  return compacted;
}

}  // namespace

void CompactFile(const std::string& path, SortKey sort, std::ostream& err) {
  std::size_t kept = 0;
  std::string backup;
  std::vector<std::int64_t> newNumberOf;
  // The sync's state follows the records to their new numbers, so that every card keeps its UID.
  // Should that fail, the next sync still finds the moved records by their bytes.
  const auto carryState = [&] {
    try {
      CarrySyncStateThroughCompact(path, newNumberOf);
    } catch (const ToolError& error) {
      Warn(err, std::string(error.what()) + "; the next sync finds the moved records by their contents");
    }
  };
  const bool replaced = RewriteExistingLocked(
      path,
      [&](std::string_view old) -> std::optional<std::string> {
        std::string compacted = Compacted(old, sort, newNumberOf);
        if (compacted == old) return std::nullopt;
        kept = compacted.size() / records::kRecordLength;
        const std::size_t removed = newNumberOf.size() - kept;
        const FileShape shape = ShapeOf(static_cast<std::int64_t>(old.size()));
        if (const std::string warning = ShapeWarning(path, shape); !warning.empty()) {
          Warn(err,
               warning + (shape.partialBytes > 0 ? "; the partial record is kept, padded with blanks" : ""));
        }
        Warn(err, "record numbers will change: " + std::to_string(kept) + " records kept, " +
                      std::to_string(removed) + " blank records removed" +
                      (sort == SortKey::kNone ? "" : ", sorted"));
        RequireWarningsWritten(err);
        // The backup goes beside the real file, with its owner and mode, before that is replaced.
        const std::string real = FileNamedBy(path);
        backup = real + ".bak";
        RemoveLeftoverCopies(backup);
        ReplaceAtomically(backup, old, OwnershipOf(real));
        return compacted;
      },
      carryState, err);
  if (!replaced) {
    Warn(err, QuoteName(path) + " is already compact; it was left as it was");
    return;
  }
  Warn(err, "the old file is kept as " + QuoteName(backup));
  if (static_cast<std::int64_t>(kept) > kMaxRecords) {
    Warn(err, QuoteName(path) + " still holds more than the " + std::to_string(kMaxRecords) +
                  " records the program can open");
  }
}

}  // namespace filetool
