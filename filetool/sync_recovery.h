// A sync's writes put down in its state before it makes them, and the state settled after a sync
// that was stopped among them: which of its writes were made, told from what each side holds now.
// Pure: it reads nothing and writes nothing.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "filetool/sync_plan.h"
#include "filetool/sync_state.h"
#include "filetool/vdir.h"

namespace filetool {

// The writes of the plan, each for its card's UID, and the state once all are made; `records`
// are the file's records the plan was made from.
PendingSync PendingOf(const SyncPlan& plan, const std::vector<std::string_view>& records);

// Which writes of a pending sync were made.
struct WritesMade {
  std::vector<bool> cardWrites;
  std::vector<bool> cardRemovals;
  bool recordWrites = false;  // the address file is written at once
};

// Told from the records and card files as they are now, edited since or not. A write counts as
// made when its bytes are there, or the change it carried is; one that cannot be told counts as
// not made: that may report a conflict the next sync could have spared, where the other guess
// could lose a change.
WritesMade WritesMadeBy(const SyncState& state, const std::vector<std::string_view>& records,
                        const VdirScan& scan);

// A sync that stopped on an error knows: the first `cardsMade` card files (writes, then
// removals), and not the address file.
WritesMade FirstWritesMade(const PendingSync& pending, std::size_t cardsMade);

// The state's entries with its pending sync settled: each card as its write left it, made or not.
std::vector<SyncEntry> SettledEntries(const SyncState& state, const WritesMade& made);

}  // namespace filetool
