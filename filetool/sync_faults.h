// A test's way to kill a sync at a chosen write: MAPLECARDS_SYNC_STOP_AFTER=N ends the process
// with SIGKILL right after its N-th write (a card file renamed or removed, the address file, the
// state file), as a power cut or `kill -9` would at that moment.
#pragma once

namespace filetool {

// Called after every write a sync makes.
void SyncWriteDone();

}  // namespace filetool
