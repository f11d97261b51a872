// An owned file descriptor and the careful reads and writes that the device code shares.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace platform {

// Closes its descriptor when it goes; move-only.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other) Reset(std::exchange(other.fd_, -1));
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd() { Reset(); }

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  int release() { return std::exchange(fd_, -1); }
  void Reset(int fd = -1) noexcept;
  // Closes now and reports the errno of a failing close (0 when it went well).
  int Close() noexcept;

 private:
  int fd_ = -1;
};

// Opens the path, again where a signal cut the open short; not valid, with errno set, on failure.
UniqueFd OpenRetrying(const std::string& path, int flags, mode_t mode = 0666);

// The write helpers go on after signals and short writes, and return 0 when every byte is
// written, else the errno of the failure (ENOSPC when the system takes no more bytes without
// saying why).

// Writes every byte at the descriptor's position.
int WriteAll(int fd, std::string_view bytes);

// Writes every byte from `offset` on.
int WriteAllAt(int fd, std::string_view bytes, std::int64_t offset);

// Reads up to `size` bytes from `offset` into `bytes` (fewer where the file ends); 0 when done,
// else the errno of the failure.
int ReadAllAt(int fd, std::int64_t offset, std::size_t size, std::string& bytes);

// The system's text for an errno value ("Permission denied").
std::string ErrnoText(int error);
// From now on ErrnoText speaks the language of the user's locale (LC_MESSAGES), loaded when the
// first text is wanted: loading it at start took a twentieth of the program's start, and most
// runs show no system error.
void UseMessagesOfTheLocale();

}  // namespace platform
