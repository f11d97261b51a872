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

// Writes and syncs the bytes. When that fails, what the file held there is put back and a file
// that the write made longer is cut to its old length, so no partial record stays behind.
void WriteSynced(int fd, std::int64_t offset, std::string_view bytes, const std::string& path,
                 const char* where) {
  const std::int64_t oldLength = FileLength(fd, path, where);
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

// Waits for the exclusive lock that the add (and the companion file tool) hold while they write.
void Lock(int fd, const std::string& path, const char* where) {
  while (flock(fd, LOCK_EX) != 0) {
    if (errno != EINTR) Fail(errno, path, where);
  }
}

// Whether the path names the file that fstat described as `held`.
bool Names(const std::string& path, const struct stat& held) {
  struct stat named {};
  return stat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

// Whether the path still names the open file (it has not been replaced by a compacted copy).
bool StillNamed(int fd, const std::string& path) {
  struct stat held {};
  return fstat(fd, &held) == 0 && Names(path, held);
}

void RequireOpen(const RecordState& state, const char* where) {
  if (!state.file.IsOpen()) throw platform::FatalError("File not open: " + state.path, where);
}

}  // namespace

AddressFile::~AddressFile() { Reset(); }

AddressFile::AddressFile(AddressFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), access_(other.access_), readAhead_(std::move(other.readAhead_)) {}

AddressFile& AddressFile::operator=(AddressFile&& other) noexcept {
  if (this != &other) {
    Reset(std::exchange(other.fd_, -1));
    access_ = other.access_;
    readAhead_ = std::move(other.readAhead_);
  }
  return *this;
}

void AddressFile::Reset(int fd) {
  // Everything written was synced already, so a failing close loses nothing.
  if (fd_ >= 0) close(fd_);
  fd_ = fd;
  readAhead_ = {};
}

void OpenAddressFile(RecordState& state, Access access) {
  CloseAddressFile(state);
  // O_NONBLOCK keeps a FIFO of that name from hanging the open; it changes nothing for a file.
  const int flags = (access == Access::kRead ? O_RDONLY : O_RDWR) | O_CREAT | O_CLOEXEC | O_NONBLOCK;
  AddressFile file;
  int fd = -1;
  struct stat status {};
  for (int attempt = 0;; ++attempt) {
    do {
      fd = open(state.path.c_str(), flags, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) Fail(errno, state.path, kOpenWhere);
    file.Reset(fd);
    file.set_access(access);

    // One fstat tells the kind and the length; for an add, once it holds the lock.
    if (access == Access::kAppend) Lock(fd, state.path, kOpenWhere);
    if (fstat(fd, &status) != 0) Fail(errno, state.path, kOpenWhere);
    // A file compacted while this one waited for the lock has been replaced under the same
    // name: the append must go into the new file, not the old one.
    if (access != Access::kAppend || Names(state.path, status) || attempt == kReopenAttempts) break;
  }
  if (!S_ISREG(status.st_mode)) throw platform::FatalError("Not a regular file: " + state.path, kOpenWhere);

  const std::int64_t length = status.st_size;
  std::int64_t count = CountRecords(length);
  if (count > kMaxRecords) {
    throw platform::FatalError("Too many records: " + state.path + " holds more than " +
                                   std::to_string(kMaxRecords) + " records, the most this program can count",
                               kOpenWhere);
  }
  if (access == Access::kAppend) {
    // A trailing part of a record (never written by this program) is kept and padded with blanks
    // to a whole record, so the new record goes after it and not over it.
    const std::int64_t held = (length + kLength - 1) / kLength;
    const std::int64_t rest = length % kLength;
    if (rest != 0 && held < kMaxRecords) {
      WriteSynced(fd, length, std::string(static_cast<std::size_t>(kLength - rest), ' '), state.path,
                  kOpenWhere);
    }
    count = std::min<std::int64_t>(held, kMaxRecords);
  }
  state.recordCount = static_cast<std::int32_t>(count);
  state.file = std::move(file);
}

std::int64_t CountRecords(std::int64_t fileLength) {
  const std::int64_t whole = fileLength / kLength;
  const std::int64_t rest = fileLength % kLength;
  const std::int64_t half = kLength / 2;
  return rest > half || (rest == half && whole % 2 == 1) ? whole + 1 : whole;
}

void ReadRecord(RecordState& state, std::int32_t n) {
  DecodeRecordInto(RecordBytes(state, n).substr(0, kRecordLength), state.currentRecord);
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
    const int error = platform::ReadAllAt(state.file.fd(), offset, kReadAheadRecords * kRecordLength, ahead.bytes);
    if (error != 0) {
      ahead = {};
      Fail(error, state.path, kReadWhere);
    }
    ahead.offset = offset;
  }
  return std::string_view(ahead.bytes).substr(static_cast<std::size_t>(offset - ahead.offset));
}

void WriteRecord(RecordState& state, std::int32_t n) {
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
  if (rewrite) {
    // The edit's file stayed open while the user typed: the rewrite takes the lock for itself and
    // refuses to write into a file that another program has replaced meanwhile.
    Lock(state.file.fd(), state.path, kWriteWhere);
    if (!StillNamed(state.file.fd(), state.path)) {
      throw platform::FatalError(
          "File replaced: " + state.path + " was rewritten by another program while the card was edited; "
          "the card was not saved",
          kWriteWhere);
    }
  }
  WriteSynced(state.file.fd(), (n - 1) * kLength, EncodeRecord(state.currentRecord), state.path, kWriteWhere);
  if (rewrite) flock(state.file.fd(), LOCK_UN);
}

void CloseAddressFile(RecordState& state) { state.file.Reset(); }

}  // namespace records
