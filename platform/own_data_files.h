// What no printer or serial port may be: the program's own terminal, or a file it keeps its data in.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/fatal_error.h"

namespace platform {

// Notes the paths of the program's data files. They are looked up again at each check, as a
// file the program creates later is one of them too.
void NoteProgramDataFiles(std::vector<std::string> paths);

// The device fault of a printer or serial port at `path`, open at `fd`, that is the program's own
// terminal (its bytes would go to the user's screen) or one of the noted data files (they would
// become records written without the file's lock), under any name: none for any other device.
std::optional<FatalError> ProgramsOwnFault(int fd, const std::string& path, const std::string& where);

}  // namespace platform
