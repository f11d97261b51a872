// Replacing a file so that it is either replaced whole and on disk, or not at all.
#pragma once

#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <string>
#include <string_view>

#include "platform/held_signals.h"
#include "platform/unique_fd.h"
#include "records/file_protocol.h"

namespace records {

// Holds back Ctrl-C, hang-up, quit and termination while a file is replaced; a signal that came
// meanwhile takes effect when the file is whole again.
class SignalsHeld : public platform::HeldSignals {
 public:
  SignalsHeld() : HeldSignals({SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {}
};

// What a replacement keeps of the file it replaces.
struct Ownership {
  uid_t owner = 0;
  gid_t group = 0;
  mode_t mode = 0;
};

// The owner, group and permission bits of the file the path names (throws ProtocolError), or that
// fstat described.
Ownership OwnershipOf(const std::string& path);
Ownership OwnershipOf(const struct stat& status);

// Puts a file with these bytes and that owner, group and mode at `path`: written to a new file
// beside it, synced, renamed over `path` and the directory synced. Gives back the new file, locked
// exclusively before the rename, so that whoever opens `path` after it waits until the caller is
// done. On failure (an owner this user cannot give included) the new file is removed, `path` is
// untouched and ProtocolError (kNotReplaced) is thrown; only a directory that cannot be synced after
// the rename throws with the new file in place.
platform::UniqueFd ReplaceAtomically(const std::string& path, std::string_view bytes, const Ownership& kept,
                                     const WriteStage& stage);

// Removes the new files that a replacement of `path` killed midway left beside it. Only for a
// caller that holds the lock of the file `path` names, so that no replacement is under way.
void RemoveLeftoverCopies(const std::string& path);

}  // namespace records
