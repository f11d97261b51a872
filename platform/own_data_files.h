// The files the program keeps its data in, which no printer or serial port may be.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/fatal_error.h"

namespace platform {

// Notes the paths of the program's data files. They are looked up again at each check, as a
// file the program creates later is one of them too.
void NoteProgramDataFiles(std::vector<std::string> paths);
// The noted path that names the file open at the descriptor (same device and inode, so that a
// symlink or another name of it counts), or nullptr.
const std::string* ProgramDataFileOf(int fd);
// The device fault of a printer or serial port at `path` that is the data file `file`.
inline FatalError ProgramDataFileFault(const std::string& path, const std::string& file, std::string where) {
  return FatalError("Device fault: " + path + ": the program's data file " + file, std::move(where));
}

}  // namespace platform
