// The address file opened under an advisory lock, so that the program's add cannot interleave.
#include "filetool/locked_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "filetool/diagnostics.h"
#include "filetool/test_hook.h"
#include "platform/unique_fd.h"

namespace filetool {

std::string SystemErrorText(const std::string& path, int error) { return path + ": " + std::strerror(error); }

LockedFile LockedFile::Open(const std::string& path, Access access) {
  // O_NONBLOCK keeps a FIFO of that name from hanging the open; it changes nothing for a file.
  int flags = O_CLOEXEC | O_NONBLOCK | (access == Access::kRead ? O_RDONLY : O_RDWR);
  if (access == Access::kWriteCreating) flags |= O_CREAT;
  platform::UniqueFd opened = platform::OpenRetrying(path, flags);
  if (!opened.valid()) throw ToolError(SystemErrorText(path, errno));
  const int fd = opened.get();
  LockedFile file(std::move(opened), path);
  StopHereForTests("opened");

  while (flock(fd, access == Access::kRead ? LOCK_SH : LOCK_EX) != 0) {
    if (errno != EINTR) throw ToolError(SystemErrorText(path, errno));
  }
  StopHereForTests("locked");
  // One look at the file, under the lock: its kind, and what the commands use of it.
  if (fstat(fd, &file.status_) != 0) throw ToolError(SystemErrorText(path, errno));
  if (!S_ISREG(file.status_.st_mode)) throw ToolError(path + ": not a regular file");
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
