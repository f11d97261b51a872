// The fatal report of a failed file operation: the failure in plain words, the file, the system's words.
#pragma once

#include <string>

namespace platform {

// Throws FatalError("Disk full: address.dat: No space left on device", where) and the like.
[[noreturn]] void ThrowFileError(int error, const std::string& path, const char* where);

}  // namespace platform
