// The one way a copy-and-rename writer changes address.dat.
#include "records/file_rewrite.h"

#include <fcntl.h>

#include "records/file_lock.h"
#include "records/file_replace.h"

namespace records {

bool RewriteLocked(const std::string& path, const FileChange& change, const std::function<void()>& committed,
                   const RewriteOptions& options) {
  // O_NONBLOCK keeps a FIFO of that name from hanging the open; it changes nothing for a file.
  const int flags = O_RDWR | O_CLOEXEC | O_NONBLOCK | (options.createMissing ? O_CREAT : 0);
  const LockedOpen file = OpenLocked(path, flags, LockKind::kExclusive, kRewriterOpens, {}, options.stage);
  const std::string target = FileNamedBy(path);
  RemoveLeftoverCopies(target);
  std::string current;
  if (const int error =
          platform::ReadAllAt(file.fd.get(), 0, static_cast<std::size_t>(file.status.st_size), current);
      error != 0) {
    ThrowSystemError(error, path);
  }
  const std::optional<std::string> next = change(current);
  if (!next) return false;
  if (file.status.st_nlink > 1 && options.otherNames) options.otherNames(file.status.st_nlink - 1);
  const SignalsHeld held;
  // The new file stays locked until `committed` is done, as the old one does; it keeps the owner
  // and mode that the locked descriptor found (StillNames: the same file as the target).
  const platform::UniqueFd replaced =
      ReplaceAtomically(target, *next, OwnershipOf(file.status), options.stage);
  if (committed) committed();
  return true;
}

}  // namespace records
