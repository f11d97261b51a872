// The one way every writer of maplecards-file changes the address file: under its lock, on the file
// the path names now, by a synced copy renamed into place (records/file_rewrite.h does the work).
#pragma once

#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "records/file_lock.h"

namespace filetool {

// Takes the exclusive lock on the address file at `path` (created empty when missing), makes sure the
// path still names the locked file (else starts over on the new one), and calls `change` with the
// file's current bytes. When `change` returns new bytes, they replace the file atomically: a synced
// copy beside the file the path names (a symlink is followed to its target and stays a symlink), with
// the old file's owner, group and mode, renamed over it, the directory synced. `committed` then runs,
// still under the lock (sync writes its state file there). A file with other names (hard links) is
// replaced under this one only, which `err` is told. Returns whether the file was replaced.
// Throws ToolError (nothing changed) on any failure; what `change` throws comes through as it is.
// Only a directory that cannot be synced after the rename, and what `committed` throws, come after
// the change, which stays.
bool RewriteLocked(const std::string& path,
                   const std::function<std::optional<std::string>(std::string_view current)>& change,
                   const std::function<void()>& committed = {}, std::ostream& err = std::cerr);

// The same for a file that must exist: a missing one is an error, not created.
bool RewriteExistingLocked(const std::string& path,
                           const std::function<std::optional<std::string>(std::string_view current)>& change,
                           const std::function<void()>& committed = {}, std::ostream& err = std::cerr);

// The file that `path` names once its symlinks are followed: `path` itself when it is none. Where
// the new copy and the backup of a rewrite go.
using records::FileNamedBy;

}  // namespace filetool
