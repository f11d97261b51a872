// The data file address.dat: counting, reading, appending and rewriting 174-byte records.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/unique_fd.h"
#include "records/address_record.h"
#include "records/card_rules.h"
#include "records/file_protocol.h"

namespace records {

// kRead never writes (search, printing); kReadWrite reads and rewrites records (edit); kAppend
// holds an exclusive lock until the file is closed and appends after every byte already in the
// file, a partial trailing record made whole (add).
enum class Access { kReadWrite, kRead, kAppend };

// Owns the open file descriptor of address.dat; closes it when destroyed. Movable, not copyable.
class AddressFile {
 public:
  bool IsOpen() const { return fd_.valid(); }
  int fd() const { return fd_.get(); }
  // Takes the descriptor (none: closes), forgetting what was read from the one before.
  void Reset(platform::UniqueFd fd = {});
  Access access() const { return access_; }
  void set_access(Access access) { access_ = access; }

  // Records read ahead in one block, so that a scan from the first record to the last reads the
  // file in large pieces; emptied by every write and every close.
  struct ReadAhead {
    std::int64_t offset = 0;
    std::string bytes;
  };
  ReadAhead& readAhead() { return readAhead_; }

  // The bytes a record held when it was read for an edit (fewer than 174 for a partial record),
  // which its rewrite checks under the lock.
  struct Loaded {
    std::int32_t number = 0;
    std::string bytes;
  };
  std::optional<Loaded>& loaded() { return loaded_; }

 private:
  platform::UniqueFd fd_;
  Access access_ = Access::kReadWrite;
  ReadAhead readAhead_;
  std::optional<Loaded> loaded_;
};

// The program's one record buffer, the record count of the last open, the open file, and the
// field editors' status word. Owned by the app and lent to every command.
struct RecordState {
  AddressRecord currentRecord;
  std::int32_t recordCount = 0;
  AddressFile file;
  std::string fieldStatus = "off";
  // The data file, in the current directory.
  std::string path = "address.dat";
};

// Opens the data file (creating an empty one when none exists) and sets recordCount. A file of
// more than kMaxRecords records, or one that cannot be opened, throws FatalError. With kAppend,
// recordCount is the number of records the file holds, a partial one included, at most
// kMaxRecords; when it is kMaxRecords the file is full and nothing more may be written; the
// lock is waited for with `wait`.
void OpenAddressFile(RecordState& state, Access access = Access::kReadWrite, const LockWait& wait = {});
// Reads record n (1-based) into currentRecord; bytes missing at the end of the file read as blanks.
void ReadRecord(RecordState& state, std::int32_t n);
// The stored bytes of record n and of the records read ahead with it, as ReadRecord reads them,
// without copying them into currentRecord: whole records, and a shorter last one where the file
// ends. Valid until the next read, write or close.
std::string_view RecordBytes(RecordState& state, std::int32_t n);
// Writes currentRecord as record n: n = recordCount + 1 appends (on a file opened with kAppend
// only), 1..recordCount rewrites in place (kReadWrite or kAppend).
// A kReadWrite rewrite takes the lock first (waited for with `wait`) and refuses, with
// FatalError and nothing written, where record n is no longer the one read: another program
// saved other bytes there, cut the file short of it, or replaced the file by one whose record n
// differs from the bytes read. The other program's save is kept.
// The record is synced to disk before it returns; a failed write throws FatalError and leaves the
// file as it was.
void WriteRecord(RecordState& state, std::int32_t n, const LockWait& wait = {});
// Closes the file; nothing happens when it is not open.
void CloseAddressFile(RecordState& state);

}  // namespace records
