// The address file opened under an advisory lock, so that the program's add cannot interleave.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <utility>

#include "filetool/diagnostics.h"
#include "platform/unique_fd.h"
#include "records/file_protocol.h"

namespace filetool {

// kRead shares the lock with other readers (export, check); kWrite needs an existing file and
// kWriteCreating creates a missing one, both holding the lock alone, as the program's add does.
enum class Access { kRead, kWrite, kWriteCreating };

// Owns the descriptor and with it the lock; closing releases both. Movable, not copyable.
class LockedFile {
 public:
  // Opens and locks a regular file, the one the path names once the lock is held; waits while
  // another process holds a conflicting lock.
  static LockedFile Open(const std::string& path, Access access);

  int fd() const { return fd_.get(); }
  const std::string& path() const { return path_; }
  // What fstat said of the file when it was opened and locked, and its length then.
  const struct stat& Status() const { return status_; }
  std::int64_t Length() const { return status_.st_size; }
  // Up to `size` bytes from `offset`; fewer where the file ends.
  std::string ReadAt(std::int64_t offset, std::size_t size) const;
  std::string ReadAll() const { return ReadAt(0, static_cast<std::size_t>(Length())); }

 private:
  LockedFile(platform::UniqueFd fd, std::string path) : fd_(std::move(fd)), path_(std::move(path)) {}
  // Every write was synced before the file is closed, so a failing close loses nothing.
  platform::UniqueFd fd_;
  std::string path_;
  struct stat status_ {};
};

// "address.dat: No such file or directory", from errno.
std::string SystemErrorText(const std::string& path, int error);

// Runs a step of the records core's file protocol, whose failures the tool reports as they are
// worded there.
template <typename Step>
auto InToolWords(const Step& step) -> decltype(step()) {
  try {
    return step();
  } catch (const records::ProtocolError& error) {
    throw ToolError(error.what());
  }
}

}  // namespace filetool
