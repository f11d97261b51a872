// Fuzz target: any bytes as a sync state file: a state read from them is written and read back as the
// same state, and written again as the same text; anything else is refused with a ToolError.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "filetool/diagnostics.h"
#include "filetool/sync_state.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

using fuzzing::Check;

// A state of a few entries says everything a long one does, faster.
constexpr std::size_t kMostBytes = 8192;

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
  Check(again.dir == state.dir && again.entries == state.entries, "a state written reads back as itself");
  Check(filetool::FormatSyncState(again) == formatted, "a state read back is written the same");
  return 0;
}
