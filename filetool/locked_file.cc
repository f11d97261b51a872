// The address file opened under an advisory lock, so that the program's add cannot interleave.
#include "filetool/locked_file.h"

#include <fcntl.h>

#include <utility>

#include "filetool/test_hook.h"
#include "records/file_lock.h"
#include "records/file_rewrite.h"

namespace filetool {

std::string SystemErrorText(const std::string& path, int error) {
  return path + ": " + platform::ErrnoText(error);
}

LockedFile LockedFile::Open(const std::string& path, Access access) {
  // O_NONBLOCK keeps a FIFO of that name from hanging the open; it changes nothing for a file.
  int flags = O_CLOEXEC | O_NONBLOCK | (access == Access::kRead ? O_RDONLY : O_RDWR);
  if (access == Access::kWriteCreating) flags |= O_CREAT;
  const records::LockKind kind =
      access == Access::kRead ? records::LockKind::kShared : records::LockKind::kExclusive;
  records::LockedOpen opened = InToolWords(
      [&] { return records::OpenLocked(path, flags, kind, records::kRewriterOpens, {}, StopHereForTests); });
  LockedFile file(std::move(opened.fd), path);
  file.status_ = opened.status;
  return file;
}

std::string LockedFile::ReadAt(std::int64_t offset, std::size_t size) const {
  std::string bytes;
  if (const int error = platform::ReadAllAt(fd(), offset, size, bytes); error != 0) {
    throw ToolError(SystemErrorText(path_, error));
  }
  return bytes;
}

}  // namespace filetool
