// sync: a two-way sync between the address file and a vdir, the folder vdirsyncer and khard use.
#pragma once

#include <optional>
#include <ostream>
#include <string>

#include "filetool/sync_plan.h"
#include "filetool/sync_state.h"

namespace filetool {

struct SyncOptions {
  std::string dir;
  std::string path = "address.dat";
  Prefer prefer = Prefer::kNeither;
  // The date a record rewritten or appended from a card carries, MM-DD-YYYY.
  std::string today;
  // Deleting more than half of one side's cards (and more than two) is refused without it.
  bool allowDeletes = false;
};

// Syncs the file and the folder under the file's lock: the state file with the writes it is about
// to make, the card files, the address file, then the state file again, so that a sync stopped at
// any point is finished by the next as if it had not been. False when a conflict or a card file
// that could not be read is left (both reported); a card the record cannot take is reported when
// it is new or changed, and counted after. A failure, or a sync refused because the file is
// damaged or it would delete many cards, throws ToolError with nothing changed.
bool SyncWithFolder(const SyncOptions& options, std::ostream& err);

// The state of the last sync of the address file, or nothing when it has none or it cannot be
// read (said on `err`).
std::optional<SyncState> SyncStateBeside(const std::string& path, std::ostream& err);

}  // namespace filetool
