// The data file address.dat: counting, reading, appending and rewriting 174-byte records.
#include "records/address_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <utility>

#include "platform/fatal_error.h"
#include "platform/file_error.h"
#include "platform/unique_fd.h"
#include "records/file_lock.h"

namespace records {
namespace {

constexpr std::int64_t kLength = static_cast<std::int64_t>(kRecordLength);
constexpr const char* kOpenWhere = "OpenAddressFile";
constexpr const char* kReadWhere = "ReadRecord";
constexpr const char* kWriteWhere = "WriteRecord";
// How often a save opens the file when it keeps being replaced while the save waits for the lock.
constexpr int kOpens = 6;
// About 64 KiB of records per read.
constexpr std::size_t kReadAheadRecords = 376;

[[noreturn]] void Fail(int error, const std::string& path, const char* where) {
  platform::ThrowFileError(error, path, where);
}

std::int64_t FileLength(int fd, const std::string& path, const char* where) {
  struct stat status {};
  if (fstat(fd, &status) != 0) Fail(errno, path, where);
  return status.st_size;
}

// Up to `size` bytes from `offset`; fewer where the file ends.
std::string ReadAt(int fd, std::int64_t offset, std::size_t size, const std::string& path,
                   const char* where) {
  std::string bytes;
  if (const int error = platform::ReadAllAt(fd, offset, size, bytes); error != 0) Fail(error, path, where);
  return bytes;
}

// Writes and syncs the bytes into the file of length oldLength. When that fails, what the file
// held there is put back and a file that the write made longer is cut to its old length, so no
// partial record stays behind.
void WriteSynced(int fd, std::int64_t oldLength, std::int64_t offset, std::string_view bytes,
                 const std::string& path, const char* where) {
  const std::string before = ReadAt(fd, offset, bytes.size(), path, where);
  int error = platform::WriteAllAt(fd, bytes, offset);
  if (error == 0 && fsync(fd) != 0) error = errno;
  if (error == 0) return;
  platform::WriteAllAt(fd, before, offset);
  if (offset + static_cast<std::int64_t>(bytes.size()) > oldLength &&
      ftruncate(fd, static_cast<off_t>(oldLength)) == 0) {
    fsync(fd);
  }
  Fail(error, path, where);
}

// Opens the path into `file` without a lock, and looks at it: anything but a regular file is
// refused. The one fstat of an open tells the kind and the length.
void OpenPath(AddressFile& file, const std::string& path, int flags, const char* where, struct stat& status) {
  platform::UniqueFd fd = platform::OpenRetrying(path, flags);
  if (!fd.valid()) Fail(errno, path, where);
  file.Reset(std::move(fd));
  if (fstat(file.fd(), &status) != 0) Fail(errno, path, where);
  if (!S_ISREG(status.st_mode)) throw platform::FatalError("Not a regular file: " + path, where);
}

// Runs a step of the lock protocol (records/file_lock.h), its failures worded as the program's.
template <typename Step>
auto InProgramWords(const std::string& path, const char* where, const Step& step) -> decltype(step()) {
  try {
    return step();
  } catch (const ProtocolError& error) {
    switch (error.kind()) {
      case ProtocolError::Kind::kSystem:
        Fail(error.error(), path, where);
      case ProtocolError::Kind::kNotRegularFile:
        throw platform::FatalError("Not a regular file: " + path, where);
      case ProtocolError::Kind::kKeptReplaced:
        throw platform::FatalError("Not saved: " + path + " kept being replaced by another program", where);
      default:
        throw platform::FatalError(error.what(), where);
    }
  }
}

// Opens the path and takes the lock, on the file the path names once the lock is ours: a file
// replaced while this waited (a compacted or imported copy put in place under the same name) is
// left for the one that now bears the name.
void OpenLocked(AddressFile& file, const std::string& path, int flags, const char* where,
                const LockWait& wait, struct stat& status) {
  LockedOpen opened = InProgramWords(
      path, where, [&] { return records::OpenLocked(path, flags, LockKind::kExclusive, kOpens, wait); });
  file.Reset(std::move(opened.fd));
  status = opened.status;
}

// Whether the bytes now at a record's place are the bytes an edit read there: the same, or a
// partial last record that an add has since made whole with blanks.
bool StillTheRecordRead(std::string_view now, std::string_view read) {
  return now.substr(0, read.size()) == read &&
         now.find_first_not_of(' ', read.size()) == std::string_view::npos;
}

// What another program did to the record an edit read, in the refusal of its save.
enum class Undone { kChanged, kCutOff, kReplaced };

// The refusal of a rewrite, which names the record; the short words leave room on the screen's
// one line for where it happened.
[[noreturn]] void RefuseRewrite(const std::string& path, std::int32_t n, Undone undone) {
  const std::string record = "record " + std::to_string(n);
  const std::string what = undone == Undone::kReplaced ? path + " replaced, " + record + " moved or changed"
                           : undone == Undone::kCutOff ? path + ": " + record + " cut off by another program"
                                                       : path + ": " + record + " changed by another program";
  throw platform::FatalError("Not saved: " + what, kWriteWhere);
}

// Under the lock of a rewrite: makes state.file the file the path names now and checks that
// record n is still the one the edit read there. Where another program saved that record
// meanwhile, or cut the file short of it, or put a copy in place in which record n holds other
// bytes, the card is not saved: its save would undo the other one without a word. Returns the
// length of the file the save goes into.
std::int64_t TakeRewriteLock(RecordState& state, std::int32_t n, const LockWait& wait) {
  const std::optional<AddressFile::Loaded> loaded = state.file.loaded();
  const std::int64_t offset = (n - 1) * kLength;
  const bool read = loaded.has_value() && loaded->number == n;
  InProgramWords(state.path, kWriteWhere,
                 [&] { LockFile(state.file.fd(), state.path, LockKind::kExclusive, wait); });
  struct stat held {};
  if (fstat(state.file.fd(), &held) != 0) Fail(errno, state.path, kWriteWhere);
  // Whether the path still names the open file: it has not been replaced by a compacted copy.
  const bool replaced = !StillNames(state.path, held);
  if (replaced) {
    AddressFile replacement;
    OpenLocked(replacement, state.path, O_RDWR | O_CLOEXEC | O_NONBLOCK, kWriteWhere, wait, held);
    replacement.set_access(state.file.access());
    replacement.loaded() = loaded;
    state.file = std::move(replacement);
    // Only the record read can be known to be the same in another file.
    if (!read) RefuseRewrite(state.path, n, Undone::kReplaced);
  }
  const std::int64_t needed = read ? static_cast<std::int64_t>(loaded->bytes.size()) : 1;
  if (held.st_size < offset + needed)
    RefuseRewrite(state.path, n, replaced ? Undone::kReplaced : Undone::kCutOff);
  if (read && !StillTheRecordRead(ReadAt(state.file.fd(), offset, kRecordLength, state.path, kWriteWhere),
                                  loaded->bytes)) {
    RefuseRewrite(state.path, n, replaced ? Undone::kReplaced : Undone::kChanged);
  }
  return held.st_size;
}

void RequireOpen(const RecordState& state, const char* where) {
  if (!state.file.IsOpen()) throw platform::FatalError("File not open: " + state.path, where);
}

}  // namespace

void AddressFile::Reset(platform::UniqueFd fd) {
  // Everything written was synced already, so a failing close loses nothing.
  fd_ = std::move(fd);
  readAhead_ = {};
  loaded_.reset();
}

void OpenAddressFile(RecordState& state, Access access, const LockWait& wait) {
  CloseAddressFile(state);
  // O_NONBLOCK keeps a FIFO of that name from hanging the open; it changes nothing for a file.
  const int flags = (access == Access::kRead ? O_RDONLY : O_RDWR) | O_CREAT | O_CLOEXEC | O_NONBLOCK;
  AddressFile file;
  struct stat status {};
  if (access == Access::kAppend) {
    // The append must go into the file the name holds once the lock is ours.
    OpenLocked(file, state.path, flags, kOpenWhere, wait, status);
  } else {
    OpenPath(file, state.path, flags, kOpenWhere, status);
  }
  file.set_access(access);

  const std::int64_t length = status.st_size;
  std::int64_t count = CountRecords(length);
  if (count > kMaxRecords) {
    throw platform::FatalError("Too many records: " + state.path + " holds more than " +
                                   std::to_string(kMaxRecords) + " records, the most this program can count",
                               kOpenWhere);
  }
  // An append counts a trailing part of a record (never written by this program) as a record,
  // so the new record goes after it and not over it.
  if (access == Access::kAppend) count = std::min<std::int64_t>(HeldRecords(length), kMaxRecords);
  state.recordCount = static_cast<std::int32_t>(count);
  state.file = std::move(file);
}

void ReadRecord(RecordState& state, std::int32_t n) {
  const std::string_view bytes = RecordBytes(state, n).substr(0, kRecordLength);
  DecodeRecordInto(bytes, state.currentRecord);
  if (state.file.access() == Access::kReadWrite)
    state.file.loaded() = AddressFile::Loaded{n, std::string(bytes)};
}

std::string_view RecordBytes(RecordState& state, std::int32_t n) {
  RequireOpen(state, kReadWhere);
  if (n < 1)
    throw platform::FatalError("No record number " + std::to_string(n) + ": " + state.path, kReadWhere);
  const std::int64_t offset = (n - 1) * kLength;
  AddressFile::ReadAhead& ahead = state.file.readAhead();
  const auto held = static_cast<std::int64_t>(ahead.bytes.size());
  if (offset < ahead.offset || offset + kLength > ahead.offset + held) {
    // Into the block already held: a scan reads the whole file through it without allocating.
    const int error =
        platform::ReadAllAt(state.file.fd(), offset, kReadAheadRecords * kRecordLength, ahead.bytes);
    if (error != 0) {
      ahead = {};
      Fail(error, state.path, kReadWhere);
    }
    ahead.offset = offset;
  }
  return std::string_view(ahead.bytes).substr(static_cast<std::size_t>(offset - ahead.offset));
}

void WriteRecord(RecordState& state, std::int32_t n, const LockWait& wait) {
  RequireOpen(state, kWriteWhere);
  if (state.file.access() == Access::kRead) {
    throw platform::FatalError("Opened for reading only: " + state.path, kWriteWhere);
  }
  // Only an open for adding holds the lock and counts the partial record an append must not cover.
  if (n == state.recordCount + 1 && state.file.access() != Access::kAppend) {
    throw platform::FatalError("Not opened for adding: " + state.path, kWriteWhere);
  }
  if (n < 1 || n > state.recordCount + 1 || n > kMaxRecords) {
    throw platform::FatalError("No record number " + std::to_string(n) + ": " + state.path, kWriteWhere);
  }
  state.file.readAhead() = {};
  const bool rewrite = state.file.access() != Access::kAppend;
  // The edit's file stayed open while the user typed: the rewrite takes the lock for itself and
  // gives it back however the rewrite ends, so no other program waits on a fatal report.
  struct Unlock {
    const AddressFile* file;
    ~Unlock() {
      if (file != nullptr && file->IsOpen()) flock(file->fd(), LOCK_UN);
    }
  } unlock{rewrite ? &state.file : nullptr};
  const std::int64_t length =
      rewrite ? TakeRewriteLock(state, n, wait) : FileLength(state.file.fd(), state.path, kWriteWhere);
  const std::string record = EncodeRecord(state.currentRecord);
  std::int64_t offset = (n - 1) * kLength;
  std::string bytes = record;
  if (n == state.recordCount + 1) {
    // The blanks that make a partial last record whole go in the same write as the new record,
    // so a failed append leaves the file exactly as long as it was.
    if (length < offset) {
      bytes.insert(0, static_cast<std::size_t>(offset - length), ' ');
      offset = length;
    }
  }
  WriteSynced(state.file.fd(), length, offset, bytes, state.path, kWriteWhere);
  if (rewrite) state.file.loaded() = AddressFile::Loaded{n, record};
}

void CloseAddressFile(RecordState& state) { state.file.Reset(); }

}  // namespace records
