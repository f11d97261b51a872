// Replacing a file so that it is either replaced whole and on disk, or not at all.
#include "records/file_replace.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

namespace records {
namespace {

// The name of every new copy: the file's own name, this and six random characters.
constexpr std::string_view kCopySuffix = ".new-";
constexpr std::size_t kCopyRandomLength = 6;

std::string DirectoryOf(const std::string& path) {
  const std::string parent = std::filesystem::path(path).parent_path().string();
  return parent.empty() ? "." : parent;
}

std::string SystemText(const std::string& path, int error) {
  return path + ": " + platform::ErrnoText(error);
}

[[noreturn]] void NotReplaced(const std::string& path, int error, const std::string& what) {
  throw ProtocolError(ProtocolError::Kind::kNotReplaced, path, error, what);
}

// The directory, opened before the rename so that a rename is only made where it can be made
// lasting.
platform::UniqueFd OpenDirectory(const std::string& path) {
  return platform::UniqueFd(open(DirectoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

// Gives the new copy the old file's owner and group where they differ from this user's; a user
// who may not is refused rather than left owning another user's address book.
int KeepOwner(int fd, const Ownership& kept, std::string& why) {
  struct stat made {};
  if (fstat(fd, &made) != 0) return errno;
  if (made.st_uid == kept.owner && made.st_gid == kept.group) return 0;
  if (fchown(fd, kept.owner, kept.group) == 0) return 0;
  const int error = errno;
  why = "it belongs to user " + std::to_string(kept.owner) + " and group " + std::to_string(kept.group) +
        ", which this user cannot give its new copy";
  return error;
}

}  // namespace

Ownership OwnershipOf(const std::string& path) {
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) ThrowSystemError(errno, path);
  return OwnershipOf(status);
}

Ownership OwnershipOf(const struct stat& status) {
  return {status.st_uid, status.st_gid, static_cast<mode_t>(status.st_mode & 07777)};
}

platform::UniqueFd ReplaceAtomically(const std::string& path, std::string_view bytes, const Ownership& kept,
                                     const WriteStage& stage) {
  const SignalsHeld held;
  std::string temporary = path + std::string(kCopySuffix) + std::string(kCopyRandomLength, 'X');
  platform::UniqueFd fd(mkostemp(temporary.data(), O_CLOEXEC));
  if (!fd.valid()) {
    const int error = errno;
    NotReplaced(path, error, SystemText(DirectoryOf(path), error) + "; " + path + " was left as it was");
  }
  std::string why;
  int error = KeepOwner(fd.get(), kept, why);
  if (error == 0 && fchmod(fd.get(), kept.mode) != 0) error = errno;
  if (error == 0 && flock(fd.get(), LOCK_EX) != 0) error = errno;
  if (error == 0) error = platform::WriteAllAt(fd.get(), bytes, 0);
  if (error == 0 && fsync(fd.get()) != 0) error = errno;
  platform::UniqueFd directory;
  if (error == 0 && !(directory = OpenDirectory(path)).valid()) {
    error = errno;
    why = SystemText(DirectoryOf(path), error).insert(0, "its directory ");
  }
  if (error == 0 && stage) stage("before-rename");
  if (error == 0 && rename(temporary.c_str(), path.c_str()) != 0) error = errno;
  if (error != 0) {
    unlink(temporary.c_str());
    NotReplaced(path, error,
                (why.empty() ? SystemText(path, error) : path + ": " + why) + "; it was left as it was");
  }
  if (stage) stage("renamed");
  if (fsync(directory.get()) != 0) {
    error = errno;
    NotReplaced(path, error,
                SystemText(DirectoryOf(path), error) + "; " + path +
                    " was replaced, but the change may not survive a power loss");
  }
  return fd;
}

void RemoveLeftoverCopies(const std::string& path) {
  const std::filesystem::path file(path);
  const std::string prefix = file.filename().string() + std::string(kCopySuffix);
  // A directory that cannot be read leaves the copies; they are in nobody's way.
  std::error_code error;
  for (std::filesystem::directory_iterator it(DirectoryOf(path), error), end; !error && it != end;
       it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (name.size() == prefix.size() + kCopyRandomLength && name.starts_with(prefix) &&
        it->is_regular_file(error) && !it->is_symlink(error)) {
      unlink(it->path().c_str());
    }
  }
}

}  // namespace records
