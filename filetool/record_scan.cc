// Walking the records of an address file, and what its length says about it.
#include "filetool/record_scan.h"

#include "filetool/diagnostics.h"
#include "filetool/field_rules.h"
#include "records/address_record.h"
#include "records/card_rules.h"

namespace filetool {
namespace {

// Cuts an address file into fixed-length records by position alone: record n starts at byte (n -
// 1) * kLength, and bytes left after the last whole record form a partial one. WholeRecords drops
// that remainder, ForEachRecord hands it on short, and AppendRecords fills it up so that the
// records after it stay aligned. ShapeOf and ShapeWarning need only the length.
constexpr auto kLength = static_cast<std::int64_t>(records::kRecordLength);
constexpr std::int64_t kBlockRecords = 1024;

}  // namespace

std::int64_t FileShape::ProgramCount() const { return records::CountRecords(length); }

std::int64_t FileShape::HeldRecords() const { return records::HeldRecords(length); }

// The views point into `bytes`, which must outlive them.
std::vector<std::string_view> WholeRecords(std::string_view bytes) {
  std::vector<std::string_view> whole;
  whole.reserve(bytes.size() / records::kRecordLength);
  for (std::size_t at = 0; at + records::kRecordLength <= bytes.size(); at += records::kRecordLength) {
    whole.push_back(bytes.substr(at, records::kRecordLength));
  }
  return whole;
}

void AppendRecords(std::string& file, std::string_view appended) {
  if (appended.empty()) return;
  // 400 bytes are two records and 52 bytes over, so 122 blanks bring them to 522, three records.
  if (const std::size_t partial = file.size() % records::kRecordLength; partial != 0) {
    file.append(records::kRecordLength - partial, ' ');
  }
  file.append(appended);
}

FileShape ShapeOf(std::int64_t length) { return {length, length / kLength, length % kLength}; }

void ForEachRecord(const LockedFile& file, const std::function<void(std::int64_t, std::string_view)>& visit) {
  std::int64_t number = 1;
  while (true) {
    // The views given to visit die with this block, so visit must copy what it keeps.
    const std::string block = file.ReadAt((number - 1) * kLength, kBlockRecords * records::kRecordLength);
    for (std::size_t at = 0; at < block.size(); at += records::kRecordLength) {
      visit(number++, std::string_view(block).substr(at, records::kRecordLength));
    }
    // A short block marks the end; a file of exactly 1024 records takes one more read, which comes
    // back empty.
    if (block.size() < kBlockRecords * records::kRecordLength) return;
  }
}

std::string ShapeWarning(const std::string& path, const FileShape& shape) {
  std::string warning;
  if (shape.partialBytes > 0) {
    warning = QuoteName(path) + " ends in a partial record of " + std::to_string(shape.partialBytes) +
              " bytes after record " + std::to_string(shape.wholeRecords) + "; the program counts " +
              std::to_string(shape.ProgramCount()) + " records";
  }
  if (shape.ProgramCount() > kMaxRecords) {
    warning += (warning.empty() ? QuoteName(path) + " holds " : "; it holds ") +
               std::to_string(shape.ProgramCount()) + " records, more than the " +
               std::to_string(kMaxRecords) + " the program can open";
  }
  return warning;
}

}  // namespace filetool
