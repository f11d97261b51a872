// What every writer of address.dat shares of its one protocol: its failure, its waits, its test points.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "platform/unique_fd.h"

namespace records {

// Called each time a writer finds the lock held by another program: it lets a moment pass
// (blocking, never spinning) and may show that the save waits. Without one, the writer blocks
// in flock until the lock is free.
using LockWait = std::function<void()>;

// Told each named moment of a write ("opened", "locked", "before-rename", "renamed"), so that a
// test can stop a writer there or kill it at exactly that instant.
using WriteStage = std::function<void(std::string_view point)>;

// A failure of the lock-and-replace protocol. what() words it for a command line ("address.dat:
// Permission denied"); a caller that words it otherwise reads the kind, the file and the system's
// error number (0 where the system gave none).
class ProtocolError : public std::runtime_error {
 public:
  enum class Kind {
    kSystem,          // a system call failed
    kNotRegularFile,  // the path names a directory, a device, a FIFO
    kKeptReplaced,    // another writer put new copies in place again and again while this one waited
    kNotReplaced,     // the new copy could not be put in place, or not made lasting
  };

  ProtocolError(Kind kind, std::string path, int error, const std::string& what)
      : std::runtime_error(what), kind_(kind), path_(std::move(path)), error_(error) {}
  Kind kind() const { return kind_; }
  const std::string& path() const { return path_; }
  int error() const { return error_; }

 private:
  Kind kind_;
  std::string path_;
  int error_;
};

// A system call on the path failed with `error`.
[[noreturn]] inline void ThrowSystemError(int error, const std::string& path) {
  throw ProtocolError(ProtocolError::Kind::kSystem, path, error, path + ": " + platform::ErrnoText(error));
}

}  // namespace records
