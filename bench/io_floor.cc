// The floor of a maplecards-file command: a process that does only the I/O the command cannot
// avoid, the steps named on its command line in order, so that both are timed alike.
//
//   read PATH          read the file (- for standard input) in 64 KiB blocks
//   write PATH BYTES   write that many bytes to a new file (- for standard output) in 64 KiB blocks
//   fsync              make the file written last durable
//   stat-each DIR      ask the metadata of every entry of the folder
//   unpack PACK DIR    create in DIR the files that PACK holds (each a line with its name, a line
//                      with its length, then its bytes), each with its bytes
//   syncfs DIR         make the whole file system of DIR durable at once
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

constexpr std::size_t kBlock = 64 * 1024;
char block[kBlock];

[[noreturn]] void Fail(std::string_view what, std::string_view path) {
  std::fprintf(stderr, "io_floor: %.*s %.*s: %s\n", static_cast<int>(what.size()), what.data(),
               static_cast<int>(path.size()), path.data(), std::strerror(errno));
  std::exit(1);
}

int OpenForReading(std::string_view path) {
  if (path == "-") return STDIN_FILENO;
  const int fd = ::open(std::string(path).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) Fail("open", path);
  return fd;
}

int Create(int dir, std::string_view path) {
  if (path == "-") return STDOUT_FILENO;
  const int fd = ::openat(dir, std::string(path).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) Fail("create", path);
  return fd;
}

void Read(std::string_view path) {
  const int fd = OpenForReading(path);
  ssize_t got = 0;
  while ((got = ::read(fd, block, kBlock)) > 0) {
  }
  if (got < 0) Fail("read", path);
  if (fd != STDIN_FILENO) ::close(fd);
}

void WriteAll(int fd, const char* bytes, std::size_t size, std::string_view path) {
  while (size > 0) {
    const ssize_t put = ::write(fd, bytes, std::min(size, kBlock));
    if (put <= 0) Fail("write", path);
    bytes += put;
    size -= static_cast<std::size_t>(put);
  }
}

// Writes `size` bytes of the block (its content does not matter to the kernel) at a time.
void WriteBytes(int fd, std::size_t size, std::string_view path) {
  for (std::size_t left = size; left > 0;) {
    const std::size_t now = std::min(left, kBlock);
    WriteAll(fd, block, now, path);
    left -= now;
  }
}

void StatEach(std::string_view path) {
  DIR* const dir = ::opendir(std::string(path).c_str());
  if (dir == nullptr) Fail("open", path);
  struct stat status {};
  while (const dirent* entry = ::readdir(dir)) {
    if (::fstatat(::dirfd(dir), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0)
      Fail("stat", entry->d_name);
  }
  ::closedir(dir);
}

// The pack is read whole first: its bytes are the cards' own, which the command makes in memory.
void Unpack(std::string_view packPath, std::string_view dirPath) {
  std::string pack;
  const int packFd = OpenForReading(packPath);
  for (ssize_t got = 0; (got = ::read(packFd, block, kBlock)) != 0;) {
    if (got < 0) Fail("read", packPath);
    pack.append(block, static_cast<std::size_t>(got));
  }
  ::close(packFd);
  const int dir = ::open(std::string(dirPath).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) Fail("open", dirPath);
  for (std::size_t at = 0; at < pack.size();) {
    const std::size_t nameEnd = pack.find('\n', at);
    const std::size_t sizeEnd = pack.find('\n', nameEnd + 1);
    const std::string name = pack.substr(at, nameEnd - at);
    const std::size_t size = std::stoul(pack.substr(nameEnd + 1, sizeEnd - nameEnd - 1));
    const int fd = Create(dir, name);
    WriteAll(fd, pack.data() + sizeEnd + 1, size, name);
    ::close(fd);
    at = sizeEnd + 1 + size;
  }
  ::close(dir);
}

void SyncFs(std::string_view path) {
  const int fd = OpenForReading(path);
  if (::syncfs(fd) != 0) Fail("syncfs", path);
  ::close(fd);
}

}  // namespace

int main(int argc, char** argv) {
  int written = -1;
  std::string_view writtenPath;
  for (int i = 1; i < argc; ++i) {
    const std::string_view step = argv[i];
    const auto operand = [&]() -> std::string_view {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "io_floor: %s needs an operand\n", argv[i]);
        std::exit(2);
      }
      return argv[++i];
    };
    if (step == "read") {
      Read(operand());
    } else if (step == "write") {
      writtenPath = operand();
      if (written > STDOUT_FILENO) ::close(written);
      written = Create(AT_FDCWD, writtenPath);
      WriteBytes(written, std::stoul(std::string(operand())), writtenPath);
    } else if (step == "fsync") {
      if (written < 0 || ::fsync(written) != 0) Fail("fsync", writtenPath);
    } else if (step == "stat-each") {
      StatEach(operand());
    } else if (step == "unpack") {
      const std::string_view pack = operand();
      Unpack(pack, operand());
    } else if (step == "syncfs") {
      SyncFs(operand());
    } else {
      std::fprintf(stderr, "io_floor: unknown step %s\n", argv[i]);
      return 2;
    }
  }
  return 0;
}
