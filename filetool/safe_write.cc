// Writing the address file so that it is either changed whole and on disk, or not at all.
#include "filetool/safe_write.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "filetool/diagnostics.h"
#include "platform/unique_fd.h"

namespace filetool {
namespace {

// Holds back Ctrl-C, hang-up and termination while a write and its undoing run; a signal that
// came meanwhile takes effect when the file is whole again.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t held;
    sigemptyset(&held);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&held, signal);
    sigprocmask(SIG_BLOCK, &held, &before_);
  }
  ~SignalsHeld() { sigprocmask(SIG_SETMASK, &before_, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t before_{};
};

std::string DirectoryOf(const std::string& path) {
  const std::string parent = std::filesystem::path(path).parent_path().string();
  return parent.empty() ? "." : parent;
}

// Makes a new name in the directory, or a rename, lasting.
int SyncDirectory(const std::string& path) {
  const int fd = open(DirectoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  const int error = fsync(fd) == 0 ? 0 : errno;
  close(fd);
  return error;
}

}  // namespace

void AppendAllOrNothing(const LockedFile& file, std::int64_t oldLength, std::string_view bytes) {
  const SignalsHeld held;
  int error = platform::WriteAllAt(file.fd(), bytes, oldLength);
  if (error == 0 && fsync(file.fd()) != 0) error = errno;
  if (error == 0) error = SyncDirectory(file.path());
  if (error == 0) return;
  std::string what = SystemErrorText(file.path(), error);
  if (ftruncate(file.fd(), static_cast<off_t>(oldLength)) != 0 || fsync(file.fd()) != 0) {
    throw ToolError(what + "; cutting it back to its old length failed too (" +
                    SystemErrorText(file.path(), errno) + "): it may end in a partial record");
  }
  throw ToolError(what + "; nothing was added");
}

void ReplaceAtomically(const std::string& path, std::string_view bytes, mode_t mode) {
  const SignalsHeld held;
  std::string temporary = path + ".new-XXXXXX";
  const int fd = mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) throw ToolError(SystemErrorText(DirectoryOf(path), errno));
  int error = fchmod(fd, mode) == 0 ? 0 : errno;
  if (error == 0) error = platform::WriteAllAt(fd, bytes, 0);
  if (error == 0 && fsync(fd) != 0) error = errno;
  if (close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && rename(temporary.c_str(), path.c_str()) != 0) error = errno;
  if (error != 0) {
    unlink(temporary.c_str());
    throw ToolError(SystemErrorText(path, error) + "; it was left as it was");
  }
  if ((error = SyncDirectory(path)) != 0) throw ToolError(SystemErrorText(DirectoryOf(path), error));
}

}  // namespace filetool
