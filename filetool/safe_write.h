// Writing a file so that it is either replaced whole and on disk, or not at all (records/file_replace.h
// does the work).
#pragma once

#include <sys/stat.h>

#include <string>
#include <string_view>

#include "platform/unique_fd.h"
#include "records/file_replace.h"

namespace filetool {

// Holds back Ctrl-C, hang-up, quit and termination while a file is replaced.
using records::SignalsHeld;

// What a replacement keeps of the file it replaces.
using records::Ownership;

// The owner, group and permission bits of the file the path names, or that fstat described.
Ownership OwnershipOf(const std::string& path);
Ownership OwnershipOf(const struct stat& status);

// Puts a file with these bytes and that owner, group and mode at `path`: written to a new file
// beside it, synced, renamed over `path` and the directory synced. Gives back the new file, locked
// exclusively before the rename, so that whoever opens `path` after it waits until the caller is
// done. On failure (an owner this user cannot give included) the new file is removed, `path` is
// untouched and ToolError is thrown.
platform::UniqueFd ReplaceAtomically(const std::string& path, std::string_view bytes, const Ownership& kept);

// Removes the new files that a replacement of `path` killed midway left beside it. Only for a
// caller that holds the lock of the file `path` names, so that no replacement is under way.
using records::RemoveLeftoverCopies;

}  // namespace filetool
