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

namespace records {
namespace {

constexpr std::int64_t kLength = static_cast<std::int64_t>(kRecordLength);
constexpr const char* kOpenWhere = "OpenAddressFile";
constexpr const char* kReadWhere = "ReadRecord";
constexpr const char* kWriteWhere = "WriteRecord";
// How often an add opens the file again when it was replaced while the add waited for the lock.
constexpr int kReopenAttempts = 5;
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

// Takes the exclusive lock that every writer of the file holds while it writes. With `wait`,
// each try that finds the lock held hands the time to it; without, flock blocks.
void Lock(int fd, const std::string& path, const char* where, const LockWait& wait) {
  const int operation = wait ? LOCK_EX | LOCK_NB : LOCK_EX;
  while (flock(fd, operation) != 0) {
    if (errno == EWOULDBLOCK && wait) {
      wait();
    } else if (errno != EINTR) {
      Fail(errno, path, where);
    }
  }
}

// Whether the path names the file that fstat described as `held`.
bool Names(const std::string& path, const struct stat& held) {
  struct stat named {};
  return stat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

// Opens the path into `file`.
void OpenDescriptor(AddressFile& file, const std::string& path, int flags, const char* where) {
  platform::UniqueFd fd = platform::OpenRetrying(path, flags);
  if (!fd.valid()) Fail(errno, path, where);
  file.Reset(std::move(fd));
}

// What fstat says of the open file, into `status`; anything but a regular file is refused. The
// one fstat of an open tells the kind and the length.
void LookAt(const AddressFile& file, const std::string& path, const char* where, struct stat& status) {
  if (fstat(file.fd(), &status) != 0) Fail(errno, path, where);
  if (!S_ISREG(status.st_mode)) throw platform::FatalError("Not a regular file: " + path, where);
}

void OpenPath(AddressFile& file, const std::string& path, int flags, const char* where, struct stat& status) {
  OpenDescriptor(file, path, flags, where);
  LookAt(file, path, where, status);
}

// Opens the path and takes the lock, then looks at the file. A file replaced while this waited
// (a compacted or imported copy put in place under the same name) is left for the one that now
// bears the name; one that keeps being replaced is refused, since whatever went into a replaced
// copy would be lost.
void OpenLocked(AddressFile& file, const std::string& path, int flags, const char* where,
                const LockWait& wait, struct stat& status) {
  for (int attempt = 0;; ++attempt) {
    OpenDescriptor(file, path, flags, where);
    Lock(file.fd(), path, where, wait);
    LookAt(file, path, where, status);
    if (Names(path, status)) return;
    if (attempt == kReopenAttempts) {
      file.Reset();
      throw platform::FatalError("File replaced: " + path +
                                     " was replaced again and again by another program while the card waited;"
                                     " the card was not saved",
                                 where);
    }
  }
}

[[noreturn]] void RefuseRewrite(const std::string& path, const char* what, const char* how) {
  throw platform::FatalError(std::string(what) + ": " + path + " was " + how +
                                 " by another program while the card was edited; the card was not saved",
                             kWriteWhere);
}

// Under the lock of a rewrite: makes state.file the file the path names now and checks that
// record n is still the one the edit read there. Where another program replaced the file, the
// card is saved into the new file only when its record n holds exactly the bytes read; in the
// same file, only a file cut short of the record refuses (a record number stays valid for the
// life of the file, and the last save of a card wins). Returns the length of the file the save
// goes into.
std::int64_t TakeRewriteLock(RecordState& state, std::int32_t n, const LockWait& wait) {
  const std::optional<AddressFile::Loaded> loaded = state.file.loaded();
  const std::int64_t offset = (n - 1) * kLength;
  const bool read = loaded.has_value() && loaded->number == n;
  Lock(state.file.fd(), state.path, kWriteWhere, wait);
  // Whether the path still names the open file (it has not been replaced by a compacted copy),
  // and how long the file is, from one fstat.
  struct stat held {};
  if (fstat(state.file.fd(), &held) == 0 && Names(state.path, held)) {
    const std::int64_t needed = read ? static_cast<std::int64_t>(loaded->bytes.size()) : 1;
    if (held.st_size < offset + needed) RefuseRewrite(state.path, "Record gone", "shortened");
    return held.st_size;
  }
  AddressFile replacement;
  struct stat status {};
  OpenLocked(replacement, state.path, O_RDWR | O_CLOEXEC | O_NONBLOCK, kWriteWhere, wait, status);
  replacement.set_access(state.file.access());
  if (!read || ReadAt(replacement.fd(), offset, kRecordLength, state.path, kWriteWhere) != loaded->bytes) {
    RefuseRewrite(state.path, "File replaced", "rewritten");
  }
  replacement.loaded() = loaded;
  state.file = std::move(replacement);
  return status.st_size;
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
