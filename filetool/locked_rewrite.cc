// The one way every writer of maplecards-file changes the address file.
#include "filetool/locked_rewrite.h"

#include <sys/stat.h>

#include <filesystem>

#include "filetool/diagnostics.h"
#include "filetool/locked_file.h"
#include "filetool/safe_write.h"

namespace filetool {
namespace {

// More replacements than this while one writer waits are no race but a fault somewhere.
constexpr int kOpenAttempts = 100;
// As many symlinks as the system itself follows.
constexpr int kLinksFollowed = 40;

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether the path, and the file its symlinks lead to, still name the locked file. A rewrite that
// replaced it while this writer waited for the lock has left that lock on a file nobody reads.
bool StillNamed(const LockedFile& file, const std::string& target) {
  const struct stat& held = file.Status();
  struct stat named {};
  struct stat real {};
  return stat(file.path().c_str(), &named) == 0 && lstat(target.c_str(), &real) == 0 &&
         S_ISREG(real.st_mode) && SameFile(held, named) && SameFile(held, real);
}

bool Rewrite(const std::string& path, Access access,
             const std::function<std::optional<std::string>(std::string_view current)>& change,
             const std::function<void()>& committed) {
  for (int attempt = 1;; ++attempt) {
    const LockedFile file = LockedFile::Open(path, access);
    const std::string target = FileNamedBy(path);
    if (!StillNamed(file, target)) {
      if (attempt < kOpenAttempts) continue;
      throw ToolError(path + ": replaced again and again while waiting for its lock; it was left as it was");
    }
    RemoveLeftoverCopies(target);
    const std::optional<std::string> next = change(file.ReadAll());
    if (!next) return false;
    const SignalsHeld held;
    // The new file stays locked until `committed` is done, as the old one does.
    // The file's owner and mode as its locked descriptor found them (StillNamed: the same file).
    const platform::UniqueFd replaced = ReplaceAtomically(target, *next, OwnershipOf(file.Status()));
    if (committed) committed();
    return true;
  }
}

}  // namespace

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

bool RewriteLocked(const std::string& path,
                   const std::function<std::optional<std::string>(std::string_view current)>& change,
                   const std::function<void()>& committed) {
  return Rewrite(path, Access::kWriteCreating, change, committed);
}

bool RewriteExistingLocked(const std::string& path,
                           const std::function<std::optional<std::string>(std::string_view current)>& change,
                           const std::function<void()>& committed) {
  return Rewrite(path, Access::kWrite, change, committed);
}

}  // namespace filetool
