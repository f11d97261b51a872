// What no printer or serial port may be: the program's own terminal, or a file it keeps its data in.
#include "platform/own_data_files.h"

#include <sys/stat.h>

#include "platform/own_terminal.h"

namespace platform {
namespace {

std::vector<std::string> gNoted;

// The noted path that names the file open at the descriptor (same device and inode), or nullptr.
const std::string* ProgramDataFileOf(int fd) {
  struct stat opened {};
  if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) return nullptr;
  for (const std::string& path : gNoted) {
    struct stat file {};
    if (::stat(path.c_str(), &file) == 0 && file.st_dev == opened.st_dev && file.st_ino == opened.st_ino) {
      return &path;
    }
  }
  return nullptr;
}

}  // namespace

void NoteProgramDataFiles(std::vector<std::string> paths) { gNoted = std::move(paths); }

std::optional<FatalError> ProgramsOwnFault(int fd, const std::string& path, const std::string& where) {
  if (IsProgramTerminal(fd))
    return FatalError("Device fault: " + path + ": the program's own terminal", where);
  if (const std::string* data = ProgramDataFileOf(fd)) {
    return FatalError("Device fault: " + path + ": the program's data file " + *data, where);
  }
  return std::nullopt;
}

}  // namespace platform
