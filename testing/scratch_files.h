// Scratch directories, the file helpers the tests use to set up and look at files, and children.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace test_support {

// A fresh directory under the system's temporary directory, removed with everything in it.
class TestDirectory {
 public:
  TestDirectory();
  ~TestDirectory();
  TestDirectory(const TestDirectory&) = delete;
  TestDirectory& operator=(const TestDirectory&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::string File(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

// The names in the directory, sorted.
std::vector<std::string> NamesIn(const TestDirectory& directory);

// Holds a file's lock on a descriptor of its own, as another program would (creating the file).
class HeldLock {
 public:
  explicit HeldLock(const std::string& path);
  ~HeldLock();
  HeldLock(const HeldLock&) = delete;
  HeldLock& operator=(const HeldLock&) = delete;
  void Release();

 private:
  int fd_;
};

std::string ReadBytes(const std::string& path);
// The file read through in 64 KiB blocks, the bytes left unused: the floor the benchmarks set
// beside their reads. Returns how many bytes it read.
std::size_t ReadInBlocks(const std::string& path);
// Everything the descriptor gives until its end (a pipe's writers all closed).
std::string ReadToEnd(int fd);
void WriteBytes(const std::string& path, const std::string& bytes);

// Waits for the child to end: its exit code, or 128 + the signal that ended it.
int ExitCodeOf(pid_t child);

// Runs the body in a forked child (where limits and identities can change without touching the
// test) and returns the FatalError it threw as "where: what", or an empty text when none.
std::string FatalErrorInChild(const std::function<void()>& body);

}  // namespace test_support
