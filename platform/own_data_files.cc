// The files the program keeps its data in, which no printer or serial port may be: bytes
// appended there would become records of the address file (or its modem port), written without
// its lock.
#include "platform/own_data_files.h"

#include <sys/stat.h>

namespace platform {
namespace {

std::vector<std::string> gNoted;

}  // namespace

void NoteProgramDataFiles(std::vector<std::string> paths) { gNoted = std::move(paths); }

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

}  // namespace platform
