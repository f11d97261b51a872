// The one way a copy-and-rename writer changes address.dat: under its lock, on the file the path
// names now, by a synced copy renamed into place.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "records/file_protocol.h"

namespace records {

// How often a copy-and-rename writer opens a file that keeps being replaced while it waits for its
// lock: more replacements than this are no race but a fault somewhere.
inline constexpr int kRewriterOpens = 100;

// The new bytes of the file, given its current ones; none leaves the file as it is.
using FileChange = std::function<std::optional<std::string>(std::string_view current)>;

struct RewriteOptions {
  // A missing file is created empty (else it is an error).
  bool createMissing = false;
  WriteStage stage;
  // Told, under the lock and before the copy is put in place, how many other names (hard links)
  // the file has, when it has any: they keep the old file.
  std::function<void(std::uint64_t otherNames)> otherNames;
};

// Takes the exclusive lock on the file at `path`, makes sure the path still names the locked file
// (else starts over on the new one), and calls `change` with the file's current bytes. When
// `change` returns new bytes, they replace the file atomically: a synced copy beside the file the
// path names (a symlink is followed to its target and stays a symlink), with the old file's
// owner, group and mode, renamed over it, the directory synced. `committed` then runs, still
// under the lock. Returns whether the file was replaced. Throws ProtocolError (nothing changed)
// on any failure; what `change` throws comes through as it is. Only a directory that cannot be
// synced after the rename, and what `committed` throws, come after the change, which stays.
bool RewriteLocked(const std::string& path, const FileChange& change, const std::function<void()>& committed,
                   const RewriteOptions& options);

}  // namespace records
