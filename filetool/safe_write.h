// Writing the address file so that it is either changed whole and on disk, or not at all.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "filetool/locked_file.h"

namespace filetool {

// Appends the bytes after `oldLength` and syncs them. When any write or the sync fails, the file is
// cut back to `oldLength`, so it keeps exactly its old bytes, and ToolError is thrown.
void AppendAllOrNothing(const LockedFile& file, std::int64_t oldLength, std::string_view bytes);

// Puts a file with these bytes and mode at `path`: written to a new file beside it, synced, renamed
// over `path` and the directory synced. On failure the new file is removed and `path` is untouched.
void ReplaceAtomically(const std::string& path, std::string_view bytes, mode_t mode);

}  // namespace filetool
