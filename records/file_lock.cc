// The lock every writer of address.dat takes, and the check that the path still names the file it locked.
#include "records/file_lock.h"

#include <sys/file.h>

#include <cerrno>
#include <filesystem>
#include <utility>

namespace records {
namespace {

// As many symlinks as the system itself follows.
constexpr int kLinksFollowed = 40;

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

void LockFile(int fd, const std::string& path, LockKind kind, const LockWait& wait) {
  const int operation = (kind == LockKind::kShared ? LOCK_SH : LOCK_EX) | (wait ? LOCK_NB : 0);
  while (flock(fd, operation) != 0) {
    if (errno == EWOULDBLOCK && wait) {
      wait();
    } else if (errno != EINTR) {
      ThrowSystemError(errno, path);
    }
  }
}

std::string FileNamedBy(const std::string& path) {
  std::filesystem::path named = path;
  for (int link = 0; link < kLinksFollowed; ++link) {
    std::error_code error;
    if (!std::filesystem::is_symlink(std::filesystem::symlink_status(named, error))) break;
    const std::filesystem::path target = std::filesystem::read_symlink(named, error);
    if (error) break;
    named = target.is_absolute() ? target : named.parent_path() / target;
  }
  return named.string();
}

bool StillNames(const std::string& path, const struct stat& held) {
  struct stat named {};
  struct stat real {};
  return stat(path.c_str(), &named) == 0 && lstat(FileNamedBy(path).c_str(), &real) == 0 &&
         S_ISREG(real.st_mode) && SameFile(held, named) && SameFile(held, real);
}

LockedOpen OpenLocked(const std::string& path, int flags, LockKind kind, int opens, const LockWait& wait,
                      const WriteStage& stage) {
  for (int open = 1;; ++open) {
    LockedOpen file;
    file.fd = platform::OpenRetrying(path, flags);
    if (!file.fd.valid()) ThrowSystemError(errno, path);
    if (stage) stage("opened");
    LockFile(file.fd.get(), path, kind, wait);
    if (stage) stage("locked");
    // One look at the file under the lock: its kind, and what the writer uses of it.
    if (fstat(file.fd.get(), &file.status) != 0) ThrowSystemError(errno, path);
    if (!S_ISREG(file.status.st_mode)) {
      throw ProtocolError(ProtocolError::Kind::kNotRegularFile, path, 0, path + ": not a regular file");
    }
    if (StillNames(path, file.status)) return file;
    if (open >= opens) {
      throw ProtocolError(
          ProtocolError::Kind::kKeptReplaced, path, 0,
          path + ": replaced again and again while waiting for its lock; it was left as it was");
    }
  }
}

}  // namespace records
