// Scratch directories, the file helpers the tests use to set up and look at files, and children.
#include "testing/scratch_files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "platform/fatal_error.h"

namespace test_support {

// Supplies tests with directories, file contents, locks and forked children. TestDirectory and
// HeldLock acquire in their constructors, throw on failure, and let go in their destructors.
// FatalErrorInChild joins the two child helpers: ReadToEnd collects the text from a pipe, then
// ExitCodeOf tells whether the child finished normally.
TestDirectory::TestDirectory() {
  std::string pattern = (std::filesystem::temp_directory_path() / "maplecards-test-XXXXXX").string();
  // mkdtemp replaces the X's in place, so pattern holds the real name only after this call.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TestDirectory::~TestDirectory() {
  // Taking an error code keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::vector<std::string> NamesIn(const TestDirectory& directory) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory.path())) {
    names.push_back(entry.path().filename());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// An flock lock belongs to the open file description, so this one conflicts even with other opens
// in the same process. The constructor blocks until the lock is free.
HeldLock::HeldLock(const std::string& path) : fd_(open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644)) {
  if (fd_ < 0 || flock(fd_, LOCK_EX) != 0) throw std::runtime_error("cannot lock " + path);
}

HeldLock::~HeldLock() { close(fd_); }

void HeldLock::Release() { flock(fd_, LOCK_UN); }

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::size_t ReadInBlocks(const std::string& path) {
  std::vector<char> block(64 * 1024);
  std::ifstream in(path, std::ios::binary);
  std::size_t total = 0;
  // The last short block fails the stream but still has a count: 100 KiB is read as 64, then 36,
  // and the loop breaks.
  while (in.read(block.data(), static_cast<std::streamsize>(block.size())) || in.gcount() > 0) {
    total += static_cast<std::size_t>(in.gcount());
    if (!in) break;
  }
  return total;
}

std::string ReadToEnd(int fd) {
  std::string bytes;
  char buffer[4096];
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;)
    bytes.append(buffer, static_cast<std::size_t>(n));
  return bytes;
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  // The temporary stream closes at the end of the statement, so the bytes are flushed before the
  // caller goes on.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

int ExitCodeOf(pid_t child) {
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string FatalErrorInChild(const std::function<void()>& body) {
  int fds[2];
  if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    std::string result;
    try {
      body();
    } catch (const platform::FatalError& error) {
      result = error.where() + ": " + error.what();
    } catch (const std::exception& error) {
      result = std::string("unexpected exception: ") + error.what();
    }
    // _exit skips the exit handlers and buffered output inherited from the parent.
    if (write(fds[1], result.data(), result.size()) < 0) _exit(2);
    _exit(0);
  }
  // The parent's write end must close first, or ReadToEnd would never see the end.
  close(fds[1]);
  // Read before waiting: a child blocked on a full pipe could never exit.
  const std::string result = ReadToEnd(fds[0]);
  close(fds[0]);
  if (ExitCodeOf(pid) != 0) return "child died";
  return result;
}

}  // namespace test_support
