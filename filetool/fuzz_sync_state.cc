// Fuzz target: any bytes as a sync state file: a state read from them is written and read back as the
// same state (its entries in the record order the file keeps), and written again as the same text;
// anything else is refused with a ToolError.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "filetool/diagnostics.h"
#include "filetool/sync_state.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

using fuzzing::Check;

// A state of a few entries says everything a long one does, faster.
constexpr std::size_t kMostBytes = 8192;

// The entries as the file writes them: by record number, those without a record last.
std::vector<filetool::SyncEntry> Sorted(std::vector<filetool::SyncEntry> entries) {
  std::sort(entries.begin(), entries.end(), [](const filetool::SyncEntry& a, const filetool::SyncEntry& b) {
    return std::tuple(a.number == 0, a.number, a.uid) < std::tuple(b.number == 0, b.number, b.uid);
  });
  return entries;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > kMostBytes) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  filetool::SyncState state;
  try {
    state = filetool::ParseSyncState(text, "address.dat.sync");
  } catch (const filetool::ToolError&) {
    return 0;
  }
  const std::string formatted = filetool::FormatSyncState(state);
  filetool::SyncState again;
  try {
    again = filetool::ParseSyncState(formatted, "address.dat.sync");
  } catch (const filetool::ToolError&) {
    Check(false, "a state written is read back");
  }
  Check(again.dir == state.dir && again.entries == Sorted(state.entries) && again.pending == state.pending,
        "a state written reads back as itself");
  Check(filetool::FormatSyncState(again) == formatted, "a state read back is written the same");
  return 0;
}
