// The lock every writer of address.dat takes, and the check that the path still names the file it locked.
#pragma once

#include <sys/stat.h>

#include <string>

#include "platform/unique_fd.h"
#include "records/file_protocol.h"

namespace records {

// Readers share the lock; a writer holds it alone.
enum class LockKind { kShared, kExclusive };

// Takes the lock on the open file. With `wait`, each try that finds the lock held hands the time
// to it; without, flock blocks. Throws ProtocolError.
void LockFile(int fd, const std::string& path, LockKind kind, const LockWait& wait = {});

// The file that `path` names once its symlinks are followed: `path` itself when it is none. Where
// a replacement's new copy goes, so that a symlink stays a symlink.
std::string FileNamedBy(const std::string& path);

// Whether the path, and the file its symlinks lead to, still name the file that fstat described
// as `held`. Another writer that put a new copy in place while this one waited for the lock has
// left that lock on a file nobody reads.
bool StillNames(const std::string& path, const struct stat& held);

// An open file under its lock, and what fstat said of it once the lock was taken.
struct LockedOpen {
  platform::UniqueFd fd;
  struct stat status {};
};

// Opens the path with open(2)'s `flags`, takes the lock and looks at the file: anything but a
// regular file is refused. A file replaced while this waited is let go for the one the path names
// now, for at most `opens` opens in all; one that keeps being replaced is refused (kKeptReplaced),
// since whatever went into a replaced copy would be lost. Throws ProtocolError.
LockedOpen OpenLocked(const std::string& path, int flags, LockKind kind, int opens, const LockWait& wait = {},
                      const WriteStage& stage = {});

}  // namespace records
