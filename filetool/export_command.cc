// export: the records of the address file as vCard or CSV on standard output.
#include "filetool/export_command.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "filetool/card_uid.h"
#include "filetool/csv_writer.h"
#include "filetool/diagnostics.h"
#include "filetool/field_rules.h"
#include "filetool/locked_file.h"
#include "filetool/record_scan.h"
#include "filetool/sync_command.h"
#include "filetool/vcard_writer.h"
#include "platform/unique_fd.h"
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

// The cards' buffer, handed when full to a thread of its own that writes it to the stream while the
// next one is filled: the kernel's copy of the cards then takes about as long as making them.
class CardOutput {
 public:
  CardOutput(std::ostream& out, std::size_t room)
      : out_(out), filling_(room, '\0'), writing_(room, '\0'), thread_([this] { WriteHanded(); }) {}
  CardOutput(const CardOutput&) = delete;
  CardOutput& operator=(const CardOutput&) = delete;
  ~CardOutput() { Finish(); }

  char* data() { return filling_.data(); }
  std::size_t size() const { return filling_.size(); }
  // Room for at least `room` bytes (after what the buffer holds, which is written out first).
  void Reserve(std::size_t room) {
    if (filling_.size() < room) filling_.resize(room);
  }
  // Hands over the buffer's first `used` bytes, once the one handed before is written.
  void Hand(std::size_t used) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !handed_; });
    std::swap(filling_, writing_);
    handedBytes_ = used;
    handed_ = true;
    changed_.notify_all();
  }
  // Waits until everything handed over is written.
  void Finish() {
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [this] { return !handed_; });
      done_ = true;
      changed_.notify_all();
    }
    if (thread_.joinable()) thread_.join();
  }

 private:
  void WriteHanded() {
    std::unique_lock lock(mutex_);
    while (true) {
      changed_.wait(lock, [this] { return handed_ || done_; });
      if (!handed_) return;
      lock.unlock();
      out_.write(writing_.data(), static_cast<std::streamsize>(handedBytes_));
      lock.lock();
      handed_ = false;
      changed_.notify_all();
    }
  }

  std::ostream& out_;
  std::string filling_;
  std::string writing_;  // the writing thread's while `handed_`
  std::size_t handedBytes_ = 0;
  bool handed_ = false;
  bool done_ = false;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::thread thread_;
};

}  // namespace

void ExportRecords(const ExportOptions& options, std::ostream& out, std::ostream& err) {
  const LockedFile file = LockedFile::Open(options.path, Access::kRead);
  const FileShape shape = ShapeOf(file.Length());
  const bool vcard = options.format != CardFormat::kCsv;
  // Over every record, whatever is exported, so that a card's UID does not depend on the options;
  // a record the sync knows keeps the UID its card has in the vdir, which takes every record at
  // once. Without a sync the content UIDs are counted as the records go by (CSV carries none).
  const std::optional<SyncState> state = SyncStateBeside(options.path, err);
  std::vector<std::string> stateUids;
  if (vcard && state) stateUids = RecordUids(WholeRecords(file.ReadAll()), state);
  ContentUidCounter contentUids(static_cast<std::size_t>(shape.wholeRecords));
  char uid[kUidLength];

  // The cards are written straight into the room kept at the end of one buffer, handed over to be
  // written out a megabyte at a time (a write each); its first `used` bytes are the cards not yet handed
  // over. The records are read a block at a time into another: nothing the size of the file is
  // held in memory.
  constexpr std::size_t kFlushAt = std::size_t{1} << 20;
  constexpr std::size_t kBlock = 512 * records::kRecordLength;
  CardOutput output(out, kFlushAt + std::max(VcardWriter::MostBytes({}), kMostCsvRowBytes));
  std::size_t used = 0;
  const auto flush = [&] {
    output.Hand(used);
    used = 0;
  };
  VcardWriter writer(options.format == CardFormat::kVcard3 ? VcardVersion::k3 : VcardVersion::k4);
  std::string scratch;
  if (!vcard) used = CsvHeader().copy(output.data(), output.size());
  std::vector<std::int64_t> blank;
  records::AddressRecord record;
  std::string block;
  const std::int64_t wholeBytes = shape.wholeRecords * records::kRecordLength;
  for (std::int64_t offset = 0; offset < wholeBytes; offset += kBlock) {
    const auto size = static_cast<std::size_t>(std::min<std::int64_t>(kBlock, wholeBytes - offset));
    if (const int error = platform::ReadAllAt(file.fd(), offset, size, block); error != 0) {
      throw ToolError(SystemErrorText(options.path, error));
    }
    for (std::size_t at = 0; at + records::kRecordLength <= block.size(); at += records::kRecordLength) {
      const std::string_view bytes = std::string_view(block).substr(at, records::kRecordLength);
      const std::int64_t number = (offset + static_cast<std::int64_t>(at)) / records::kRecordLength + 1;
      std::string_view recordUid;
      if (!stateUids.empty()) {
        recordUid = stateUids[static_cast<std::size_t>(number - 1)];
      } else if (vcard) {
        contentUids.WriteNext(bytes, uid);
        recordUid = std::string_view(uid, kUidLength);
      }
      records::DecodeRecordInto(bytes, record);
      if (options.relation && record.relation.view() != *options.relation) continue;
      if (IsBlankRecord(record)) {
        blank.push_back(number);
        continue;
      }
      if (vcard) {
        const std::size_t room = VcardWriter::MostBytes(recordUid);
        if (output.size() - used < room) {
          flush();
          output.Reserve(room);
        }
        used = static_cast<std::size_t>(writer.Write(output.data() + used, record, number, recordUid) -
                                        output.data());
      } else {
        used = static_cast<std::size_t>(WriteCsvRow(output.data() + used, record, options.safeCsv, scratch) -
                                        output.data());
      }
      if (used >= kFlushAt) flush();
    }
    if (block.size() < size) break;
  }
  flush();
  output.Finish();
  out.flush();
  if (!out) throw ToolError("standard output: the cards could not be written");
  if (!blank.empty()) Warn(err, BlankRecordsWarning(blank));
  if (const std::string warning = ShapeWarning(options.path, shape); !warning.empty()) {
    Warn(err, warning + (shape.partialBytes > 0 ? "; the partial record was not exported" : ""));
  }
}

}  // namespace filetool
